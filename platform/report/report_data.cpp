/*
 * Reads a report's records from the database in stretches, each with the linked and subreport rows
 * that belong to it. The constructor probes the tables for their columns and marks the key columns
 * as needed; callers mark others with need(). start() then fixes the column lists and turns key
 * positions from table columns into positions in the fetched rows, in place, so need() has to come
 * before it and it is meant to run once. After that next() hands out one chunk at a time, nullptr
 * at the end. Rows are matched in memory by keyText(), whatever the query brought.
 */
#include "platform/report/report_data.h"

#include <algorithm>
#include <numeric>
#include <unordered_set>

#include "platform/db/database.h"
#include "platform/report/report_error.h"
#include "platform/vb/strings.h"

namespace tds::report {

// Compares without regard to case; the first of several equal names wins, and -1 means there is
// none.
int TableData::column(const std::string& name) const {
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (vb::EqualsIgnoreCase(columns[i], name)) return static_cast<int>(i);
    return -1;
}

// A bracket inside the name would end the quoting early, so such a name is refused, not escaped:
// Orders becomes [Orders], while a]b raises.
std::string sqlName(const std::string& name, const std::string& place) {
    if (name.empty() || name.find_first_of("[]") != std::string::npos)
        throw ReportError(place + ": \"" + name + "\" is not a table name");
    return "[" + name + "]";
}

// Builds the text by which rows of two tables are matched, upper-cased so that case does not
// matter. The separator after each part keeps composite keys apart: "ab" with "c" differs from "a"
// with "bc". `cols` are positions in the fetched row.
std::string keyText(const std::vector<vb::Variant>& row, const std::vector<int>& cols) {
    std::string key;
    for (int c : cols) {
        key += vb::UCase(formulaText(row[c]));
        key += '\x1f';
    }
    return key;
}

namespace {

// A stretch aims at this many rows, its records' and their linked and
// subreport rows together; the keys of the next one follow from the rows per
// key of the last.
constexpr long kRowsPerStretch = 4000;
constexpr long kFewestKeys = 16, kMostKeys = 1000;
// Keys put to the database as values in one query, at most; a stretch with
// more reads the linked table whole.
constexpr std::size_t kMostKeyValues = 10000;

// A whole number as the formula language writes it ("12", "-3"), else nothing.
std::optional<long long> wholeNumber(const std::string& t) {
    // Steps over a minus sign, so "-" alone has no digits left and is refused. The limit of 15
    // digits keeps std::stoll below from overflowing.
    std::size_t i = !t.empty() && t[0] == '-' ? 1 : 0;
    if (i == t.size() || t.size() - i > 15) return std::nullopt;
    // A leading zero marks a text, not a number: "0" passes, while "007" and "-0" do not.
    if (t[i] == '0' && t.size() != 1) return std::nullopt;
    for (std::size_t k = i; k < t.size(); ++k)
        if (!vb::IsDigit(t[k])) return std::nullopt;
    return std::stoll(t);
}

// Tells whether a column can be put in a query as [name]. One that cannot makes finishColumns()
// read the whole row.
bool nameable(const std::string& name) {
    return !name.empty() && name.find_first_of("[].") == std::string::npos;
}

}  // namespace

// Expects the main table at tables[0], the links' tables after it in the template's order, and one
// subreport table for each subreport. An unreadable table or an unknown key field raises here,
// before any record is read.
RecordSource::RecordSource(const TemplateDef& def, const std::vector<const DatabaseTable*>& tables,
                           const std::vector<const DatabaseTable*>& subreportTables,
                           std::function<std::string(const std::string&)> where)
    : def_(def), where_(std::move(where)) {
    // Probed first, because the key lookups below search main_.columns.
    probe(main_, *tables[0], where_("data"));
    auto keys = [&](Joined& j, const std::vector<std::pair<std::string, std::string>>& on,
                    const std::string& place) {
        for (const auto& [ownField, mainField] : on) {
            int a = -1, b = -1;
            for (std::size_t i = 0; i < j.shape.columns.size(); ++i)
                if (a < 0 && vb::EqualsIgnoreCase(j.shape.columns[i], ownField))
                    a = static_cast<int>(i);
            for (std::size_t i = 0; i < main_.columns.size(); ++i)
                if (b < 0 && vb::EqualsIgnoreCase(main_.columns[i], mainField))
                    b = static_cast<int>(i);
            if (a < 0) throw ReportError(place + ": unknown field " + ownField);
            if (b < 0) throw ReportError(place + ": unknown field " + mainField);
            // The two lists run in parallel: ownKeys[n] is matched with mainKeys[n]. Both columns
            // are marked needed so that they are fetched even if nothing prints them.
            j.ownKeys.push_back(a);
            j.mainKeys.push_back(b);
            j.shape.needed[a] = true;
            main_.needed[b] = true;
        }
    };
    for (std::size_t i = 0; i < def.data.links.size(); ++i) {
        const LinkDef& link = def.data.links[i];
        const std::string place = where_("data, link " + link.table);
        Joined j;
        probe(j.shape, *tables[i + 1], place);
        keys(j, link.on, place);
        links_.push_back(std::move(j));
    }
    for (std::size_t k = 0; k < def.subreports.size(); ++k) {
        const SubreportDef& sd = def.subreports[k];
        const std::string place = where_("subreport " + sd.name);
        Joined j;
        probe(j.shape, *subreportTables[k], place);
        keys(j, sd.link, place);
        // Sort columns A and B give " ORDER BY [A], [B]"; the leading space lets the text be
        // appended straight to a condition.
        for (std::size_t i = 0; i < sd.data.sort.size(); ++i)
            j.order += (i ? ", " : " ORDER BY ") + sqlName(sd.data.sort[i], place + ", sort");
        subs_.push_back(std::move(j));
    }
}

// Tables are numbered 0 for the main one, from 1 for the links and from kSubBase for the
// subreports, so the subreport test has to come before the links'.
const RecordSource::Shape& RecordSource::shape(int table) const {
    if (table == 0) return main_;
    if (table >= kSubBase) return subs_[table - kSubBase].shape;
    return links_[table - 1].shape;
}

RecordSource::Shape& RecordSource::shape(int table) {
    // Casting const away is allowed here because this overload runs only on a source that is not
    // const.
    return const_cast<Shape&>(static_cast<const RecordSource*>(this)->shape(table));
}

// Empty when the column cannot be named in a query, so a caller has to check before using it.
std::string RecordSource::columnSql(int table, int column) const {
    return columnSqlOf(shape(table), column);
}

void RecordSource::need(int table, int column) {
    shape(table).needed[column] = true;
}

// Meaningful after start(): the column's position in a fetched row, or -1 when it was not asked
// for.
int RecordSource::fetched(int table, int column) const {
    return shape(table).fetched[column];
}

void RecordSource::probe(Shape& s, const DatabaseTable& table, const std::string& place) {
    if (table.Location().empty())
        throw ReportError(place + ": table " + table.Name() + " has no database");
    s.name = sqlName(table.Name(), place);
    s.database = table.database();
    s.place = place + ": table " + table.Name();
    try {
        // The condition holds for no row, so the query yields the columns' names and kinds without
        // reading records.
        db::Recordset rs = s.database->OpenRecordset("SELECT * FROM " + s.name + " WHERE 0 = 1");
        for (int i = 0; i < rs.FieldCount(); ++i) {
            s.columns.push_back(rs.Fields(i).Name());
            s.kinds.push_back(rs.Fields(i).Kind());
        }
    } catch (const vb::VbError& e) {
        throw ReportError(s.place + " cannot be read: " + e.description());
    }
    s.needed.assign(s.columns.size(), false);
}

// Chooses between naming the needed columns and "*". Of Id, Name and City with Id and City needed,
// the select becomes "[Id], [City]" and fetched 0, -1, 1.
void RecordSource::finishColumns(Shape& s) {
    const std::size_t n = s.columns.size();
    s.fetched.assign(n, -1);
    // One name that cannot be quoted, or two that differ only in case, rule out naming columns for
    // the whole table. Then "*" is read and each column keeps its own position.
    s.byName = n > 0;
    for (std::size_t i = 0; i < n && s.byName; ++i) {
        if (!nameable(s.columns[i])) s.byName = false;
        for (std::size_t j = 0; j < i && s.byName; ++j)
            if (vb::EqualsIgnoreCase(s.columns[i], s.columns[j])) s.byName = false;
    }
    if (!s.byName) {
        std::iota(s.fetched.begin(), s.fetched.end(), 0);
        s.select = "*";
        return;
    }
    if (std::none_of(s.needed.begin(), s.needed.end(), [](bool b) { return b; }))
        s.needed[0] = true;  // a query reads at least one column
    s.select.clear();
    int next = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (!s.needed[i]) continue;
        s.fetched[i] = next++;
        s.select += (s.select.empty() ? "" : ", ") + ("[" + s.columns[i] + "]");
    }
}

// Copies the whole result into memory, so the rows do not depend on the recordset afterwards.
// `tail` follows the table name directly and must bring its own leading space.
TableData RecordSource::read(const Shape& s, const std::string& tail,
                             const std::vector<vb::Variant>& params) {
    TableData t;
    try {
        db::Recordset rs =
            s.database->OpenRecordsetWith("SELECT " + s.select + " FROM " + s.name + tail, params);
        const int n = rs.FieldCount();
        for (int i = 0; i < n; ++i) t.columns.push_back(rs.Fields(i).Name());
        t.rows.reserve(static_cast<std::size_t>(rs.RecordCount()));
        for (; !rs.Eof(); rs.MoveNext()) {
            std::vector<vb::Variant> row;
            row.reserve(static_cast<std::size_t>(n));
            for (int i = 0; i < n; ++i) row.push_back(rs.Fields(i).Value());
            t.rows.push_back(std::move(row));
        }
    } catch (const vb::VbError& e) {
        throw ReportError(s.place + " cannot be read: " + e.description());
    }
    return t;
}

void RecordSource::start(std::optional<SqlCondition> where, Keep keep) {
    narrow_ = std::move(where);
    keep_ = std::move(keep);
    // The select lists come first, since the conversion of key positions below reads `fetched`.
    finishColumns(main_);
    for (Joined& j : links_) finishColumns(j.shape);
    for (Joined& j : subs_) finishColumns(j.shape);
    auto toFetched = [](const Shape& s, std::vector<int>& cols) {
        for (int& c : cols) c = s.fetched[c];
    };
    // A linked table or subreport is read for each stretch's keys when it is
    // matched by one column that holds texts or whole numbers.
    for (std::vector<Joined>* joined : {&links_, &subs_}) {
        for (Joined& j : *joined) {
            if (j.ownKeys.size() == 1) {
                // Kind and name are looked up while ownKeys still holds the table's column
                // position; after toFetched() it would point at another entry.
                j.ownKind = j.shape.kinds[j.ownKeys[0]];
                j.ownSql = columnSqlOf(j.shape, j.ownKeys[0]);
                j.byKeys = !j.ownSql.empty() &&
                           (j.ownKind == db::FieldKind::Text || j.ownKind == db::FieldKind::Long);
            }
            toFetched(j.shape, j.ownKeys);
            toFetched(main_, j.mainKeys);
        }
    }
    // Stretches are ranges of the first sort column's values, which must come
    // back from the database as they are stored to bound a range exactly: a
    // text or a number, not a date or a truth value (read as a Date or a
    // Boolean). A main table sorted otherwise is read whole.
    keyColumn_.clear();
    if (!def_.data.sort.empty()) {
        for (std::size_t c = 0; c < main_.columns.size(); ++c) {
            if (!vb::EqualsIgnoreCase(main_.columns[c], def_.data.sort[0])) continue;
            const db::FieldKind kind = main_.kinds[c];
            if (kind == db::FieldKind::Text || kind == db::FieldKind::Long ||
                kind == db::FieldKind::Double || kind == db::FieldKind::Any)
                keyColumn_ = sqlName(def_.data.sort[0], where_("data, sort"));
            break;
        }
    }
    order_.clear();
    // Each stretch is sorted by all the sort columns, and stretches follow one another by the
    // first, so chunks taken in turn give the records in full order.
    for (std::size_t i = 0; i < def_.data.sort.size(); ++i)
        order_ += (i ? ", " : " ORDER BY ") + sqlName(def_.data.sort[i], where_("data, sort"));
    after_.reset();
    done_ = false;
    // A first guess at the keys per stretch; next() corrects it from the rows each stretch really
    // brought.
    keysPerStretch_ = 128;
}

std::string RecordSource::columnSqlOf(const Shape& s, int column) {
    const std::string& name = s.columns[column];
    return nameable(name) ? "[" + name + "]" : std::string();
}

// Takes the next range of key values, reads its main rows and links, applies the selection, then
// reads the subreports' rows. The loop goes on past a stretch of which no record is kept, so
// nullptr means the end and nothing else.
std::shared_ptr<const RecordChunk> RecordSource::next() {
    for (;;) {
        if (done_) return nullptr;
        std::vector<vb::Variant> params;
        std::string condition;
        if (narrow_) {
            // The brackets keep an Or inside the condition from mixing with the And parts added
            // later. Parameters are positional, so these go in before the key bounds.
            condition = "(" + narrow_->sql + ")";
            params = narrow_->params;
        }
        auto andAlso = [&](const std::string& c) {
            condition += (condition.empty() ? "" : " And ") + c;
        };
        long keyCount = 0;
        if (keyColumn_.empty()) {
            done_ = true;
        } else {
            // The next page of distinct keys after the last stretch's.
            const std::string& k = keyColumn_;
            // GROUP BY makes the keys distinct, so TOP counts keys rather than records. The
            // narrowing condition is applied here too, so that keys without a candidate record use
            // up no room.
            std::string sql = "SELECT TOP " + std::to_string(keysPerStretch_) + " " + k + " FROM " +
                              main_.name + " WHERE " + k + " Is Not Null";
            std::vector<vb::Variant> keyParams = params;
            if (narrow_) sql += " And " + condition;
            if (after_) {
                sql += " And " + k + " > ?";
                keyParams.push_back(*after_);
            }
            sql += " GROUP BY " + k + " ORDER BY " + k;
            std::vector<vb::Variant> keys;
            try {
                db::Recordset rs = main_.database->OpenRecordsetWith(sql, keyParams);
                for (; !rs.Eof(); rs.MoveNext()) keys.push_back(rs.Fields(0).Value());
            } catch (const vb::VbError& e) {
                throw ReportError(main_.place + " cannot be read: " + e.description());
            }
            keyCount = static_cast<long>(keys.size());
            // A full page means more keys may follow. If the size stayed 128, 300 keys would give
            // 128, 128 and 44: a first stretch up to key 128, a second up to key 256, and a last
            // one open at the top.
            const bool full = keyCount == keysPerStretch_;
            if (!after_ && !full) {
                done_ = true;  // the whole table in one stretch, Null keys too
            } else if (!after_) {
                // The first stretch also holds the records without a key.
                andAlso("(" + k + " <= ? Or " + k + " Is Null)");
                params.push_back(keys.back());
            } else if (keys.empty()) {
                // The stretch before ended exactly on the last key, as with 256 keys taken 128 at
                // a time.
                done_ = true;
                return nullptr;
            } else if (!full) {
                andAlso(k + " > ?");
                params.push_back(*after_);
                done_ = true;
            } else {
                andAlso(k + " > ? And " + k + " <= ?");
                params.push_back(*after_);
                params.push_back(keys.back());
            }
            if (!keys.empty()) after_ = keys.back();
        }

        auto chunk = std::make_shared<RecordChunk>();
        chunk->main =
            read(main_, (condition.empty() ? "" : " WHERE " + condition) + order_, params);
        const std::size_t read = chunk->main.rows.size();
        // Counts the rows this stretch cost to read, before the selection drops some. Tables read
        // whole are left out, as their size does not depend on the number of keys.
        std::size_t rows = read;
        chunk->links.resize(links_.size());
        chunk->linkRows.resize(links_.size());
        for (std::size_t l = 0; l < links_.size(); ++l) {
            chunk->links[l] = linkRowsFor(l, *chunk, chunk->linkRows[l]);
            if (chunk->links[l] != links_[l].whole) rows += chunk->links[l]->rows.size();
        }
        if (keep_) {
            std::vector<std::size_t> kept;
            // keep_ sees the main rows with their links, but no subreport rows yet. All records
            // are judged before any is moved, because keep_ reads them from the chunk.
            for (std::size_t r = 0; r < read; ++r)
                if (keep_(chunk, static_cast<int>(r))) kept.push_back(r);
            if (kept.size() != read) {
                std::vector<std::vector<vb::Variant>> rows;
                rows.reserve(kept.size());
                for (std::size_t r : kept) rows.push_back(std::move(chunk->main.rows[r]));
                chunk->main.rows = std::move(rows);
                // linkRows runs parallel to the main rows and has to be thinned the same way: with
                // records 0 and 2 kept, {5, -1, 7} becomes {5, 7}.
                for (std::vector<int>& linkRows : chunk->linkRows) {
                    std::vector<int> keptRows;
                    keptRows.reserve(kept.size());
                    for (std::size_t r : kept) keptRows.push_back(linkRows[r]);
                    linkRows = std::move(keptRows);
                }
            }
        }
        // Subreport rows are read after the selection, so only for the keys of records that stay.
        if (!chunk->main.rows.empty()) {
            chunk->subs.resize(subs_.size());
            for (std::size_t k = 0; k < subs_.size(); ++k) {
                chunk->subs[k] = subRowsFor(k, chunk->main);
                if (chunk->subs[k] != subs_[k].wholeKeyed) rows += chunk->subs[k]->data.rows.size();
            }
        }
        if (keyCount > 0) {
            // 128 keys that brought 1280 rows make 10 per key, so the next stretch takes 4000 / 10
            // = 400 keys. At 300 rows per key the result 13 is raised to 16. The floor of 1 avoids
            // a division by zero.
            const long perKey = std::max(1L, static_cast<long>(rows) / keyCount);
            keysPerStretch_ = std::clamp(kRowsPerStretch / perKey, kFewestKeys, kMostKeys);
        }
        if (!chunk->main.rows.empty()) return chunk;
    }
}

// Writes the condition that fetches the rows for this stretch's keys. False means the table has to
// be read whole; params may then be partly filled and must not be used.
bool RecordSource::keyCondition(const Joined& j, const TableData& main, std::string& condition,
                                std::vector<vb::Variant>& params) const {
    if (!j.byKeys) return false;
    const int mainKey = j.mainKeys[0];
    const bool text = j.ownKind == db::FieldKind::Text;
    std::unordered_set<std::string> seen;
    bool blank = false;
    params.clear();
    for (const auto& row : main.rows) {
        const std::string t = formulaText(row[mainKey]);
        if (t.empty()) {
            blank = true;
            continue;
        }
        if (text) {
            // Texts are told apart without case, as keyText() does: "a1" and "A1" send one value.
            if (seen.insert(vb::UCase(t)).second) params.emplace_back(t);
        } else if (std::optional<long long> n = wholeNumber(t)) {
            // For a column of whole numbers the key is bound as a number when it is written like
            // one; other texts, such as "007", are bound as they stand.
            if (seen.insert(t).second) params.emplace_back(*n);
        } else if (seen.insert("'" + t).second) {
            params.emplace_back(t);
        }
        if (params.size() > kMostKeyValues) return false;
    }
    // A record without a key goes with the rows whose key is Null or empty.
    const std::string& own = j.ownSql;
    std::string in;
    if (!params.empty())
        in =
            own + (text ? " COLLATE NOCASE" : "") + " In (" + db::Placeholders(params.size()) + ")";
    const std::string none = own + " Is Null Or " + own + " = ''";
    // No value and no blank means there are no main rows, so the query is made to return nothing.
    // With a value and a blank key both, the two conditions are joined by Or.
    if (in.empty() && !blank)
        condition = "0 = 1";
    else if (in.empty())
        condition = "(" + none + ")";
    else
        condition = blank ? "(" + in + " Or " + none + ")" : in;
    return true;
}

// Fills rowOf with one entry per main row: the index of its linked row in the returned table, or
// -1 when none matches.
std::shared_ptr<const TableData> RecordSource::linkRowsFor(std::size_t link, RecordChunk& chunk,
                                                           std::vector<int>& rowOf) {
    Joined& j = links_[link];
    std::shared_ptr<const TableData> data;
    std::unordered_map<std::string, int> local;
    const std::unordered_map<std::string, int>* first = &local;
    std::string condition;
    std::vector<vb::Variant> params;
    if (keyCondition(j, chunk.main, condition, params)) {
        auto t = std::make_shared<TableData>(read(j.shape, " WHERE " + condition, params));
        // emplace leaves an existing entry alone, so among linked rows with the same key the first
        // read is the one used.
        for (std::size_t r = 0; r < t->rows.size(); ++r)
            local.emplace(keyText(t->rows[r], j.ownKeys), static_cast<int>(r));
        data = std::move(t);
    } else {
        // Read once and then shared by later chunks, together with its key index. next()
        // recognises this shared table by its pointer.
        if (!j.whole) {
            auto t = std::make_shared<TableData>(read(j.shape, "", {}));
            for (std::size_t r = 0; r < t->rows.size(); ++r)
                j.wholeFirst.emplace(keyText(t->rows[r], j.ownKeys), static_cast<int>(r));
            j.whole = std::move(t);
        }
        data = j.whole;
        first = &j.wholeFirst;
    }
    rowOf.assign(chunk.main.rows.size(), -1);
    for (std::size_t r = 0; r < chunk.main.rows.size(); ++r) {
        auto it = first->find(keyText(chunk.main.rows[r], j.mainKeys));
        if (it != first->end()) rowOf[r] = it->second;
    }
    return data;
}

// Unlike a link, a subreport keeps all the rows of a key. Their indexes are listed in the order
// read, so the subreport's sort survives: rows with keys A, B, A give A the list 0, 2 and B the
// list 1.
std::shared_ptr<const KeyedRows> RecordSource::subRowsFor(std::size_t sub, const TableData& main) {
    Joined& j = subs_[sub];
    auto keyed = [&](TableData data) {
        auto k = std::make_shared<KeyedRows>();
        k->data = std::move(data);
        for (std::size_t r = 0; r < k->data.rows.size(); ++r)
            k->byKey[keyText(k->data.rows[r], j.ownKeys)].push_back(static_cast<int>(r));
        return k;
    };
    std::string condition;
    std::vector<vb::Variant> params;
    if (keyCondition(j, main, condition, params))
        return keyed(read(j.shape, " WHERE " + condition + j.order, params));
    // The whole table is read and indexed at the first need and reused for the stretches after it.
    if (!j.wholeKeyed) j.wholeKeyed = keyed(read(j.shape, j.order, {}));
    return j.wholeKeyed;
}

}  // namespace tds::report
