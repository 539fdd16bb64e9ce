// Values across the layer: a Variant bound as the engine stores it, a stored
// value read by its column's declared type, a value converted for the field
// it is written to, and the columns of a prepared query.
#include <sqlite3.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/db/database_impl.h"
#include "platform/vb/date.h"
#include "platform/vb/numeric.h"
#include "platform/vb/strings.h"

namespace tds::db {

namespace {

// Finds the word anywhere in the type, so "VARCHAR(50)" matches CHAR. The type must already be in
// upper case.
bool containsWord(const std::string& upperType, const char* word) {
    return upperType.find(word) != std::string::npos;
}

// How the layer reads a column of a declared type: Jet's names of its types
// (all its text types among them) and SQLite's.
FieldKind kindOfDeclared(const char* decl) {
    // SQLite reports no declared type for an expression, so such columns become Any, and shapeOf
    // may refine them.
    if (!decl || !*decl) return FieldKind::Any;
    std::string u = vb::UCase(decl);
    if (containsWord(u, "DATE") || containsWord(u, "TIME")) return FieldKind::Date;
    if (containsWord(u, "BOOL") || containsWord(u, "BIT") || containsWord(u, "YESNO") ||
        containsWord(u, "LOGICAL"))
        return FieldKind::Boolean;
    // Tested before the integer names, since LONGTEXT contains LONG as well and has to be read as
    // text.
    for (const char* text : {"CHAR", "TEXT", "CLOB", "MEMO", "NOTE", "STRING", "ALPHANUMERIC"})
        if (containsWord(u, text)) return FieldKind::Text;
    if (containsWord(u, "INT") || containsWord(u, "LONG") || containsWord(u, "SHORT") ||
        containsWord(u, "BYTE") || containsWord(u, "COUNTER"))
        return FieldKind::Long;
    return FieldKind::Double;  // REAL, DOUBLE, FLOAT, SINGLE, CURRENCY, NUMERIC, DECIMAL
}

// ISO "YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS" as stored by the layer.
bool readIsoDate(const char* s, int len, vb::Date& out) {
    // Reads a fixed run of digits, or gives -1 when one of them is not a digit, which the range
    // tests below then reject.
    auto digits = [&](int at, int count) {
        int v = 0;
        for (int i = at; i < at + count; ++i) {
            if (s[i] < '0' || s[i] > '9') return -1;
            v = v * 10 + (s[i] - '0');
        }
        return v;
    };
    // The length is settled before any character is read, which keeps the fixed positions below
    // inside the text and also covers a null pointer with length 0. Length 16 is a time without
    // seconds.
    if (len != 10 && len != 19 && len != 16) return false;
    if (s[4] != '-' || s[7] != '-') return false;
    int y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
    if (y < 0 || m < 1 || m > 12 || d < 1 || d > 31) return false;
    double serial = vb::DateSerial(y, m, d).serial;
    if (len > 10) {
        if (s[10] != ' ' && s[10] != 'T') return false;
        int h = digits(11, 2), mi = digits(14, 2), se = len == 19 ? digits(17, 2) : 0;
        if (h < 0 || mi < 0 || se < 0 || s[13] != ':' || (len == 19 && s[16] != ':')) return false;
        // The time is a fraction of a day: "2024-03-05 18:00" adds 64800 / 86400 = 0.75 to the
        // day's serial.
        serial += (h * 3600 + mi * 60 + se) / 86400.0;
    }
    out = vb::Date{serial};
    return true;
}

}  // namespace

// Describes the result columns of a prepared statement. With hasRowid the first column is the
// row's id and is left out, so entry 0 of the shape is column 1 of the statement.
std::shared_ptr<Shape> shapeOf(sqlite3_stmt* stmt, bool hasRowid, const std::string& table,
                               const std::vector<ResultKind>& kinds) {
    auto shape = std::make_shared<Shape>();
    shape->hasRowid = hasRowid;
    shape->table = table;
    int n = sqlite3_column_count(stmt);
    const int first = hasRowid ? 1 : 0;
    // The kinds are used when there is exactly one for each described column: 4 result columns
    // with a rowid need 3 kinds. Otherwise their positions could not be trusted and they are
    // ignored.
    const bool known = static_cast<int>(kinds.size()) == n - first;
    for (int i = first; i < n; ++i) {
        ColumnInfo c;
        // SQLite owns these strings, so they are copied. Table and origin are null for an
        // expression and become empty. Both calls need an SQLite built with column metadata.
        const char* name = sqlite3_column_name(stmt, i);
        const char* tab = sqlite3_column_table_name(stmt, i);
        const char* origin = sqlite3_column_origin_name(stmt, i);
        c.name = name ? name : "";
        c.table = tab ? tab : "";
        c.origin = origin ? origin : "";
        const char* declared = sqlite3_column_decltype(stmt, i);
        c.kind = kindOfDeclared(declared);
        // A declared type takes precedence, and the kinds fill in for expressions alone. Passed
        // leaves the column at Any, so readColumn judges each value by how it is stored.
        if (!declared && known) {
            switch (kinds[static_cast<size_t>(i - first)]) {
                case ResultKind::Text:
                    c.kind = FieldKind::Text;
                    break;
                case ResultKind::Date:
                    c.kind = FieldKind::Date;
                    break;
                case ResultKind::Passed:
                    break;
            }
        }
        shape->columns.push_back(std::move(c));
    }
    return shape;
}

// Binds one value to a parameter, counted from 1 as SQLite does. What is written here has to stay
// readable by readColumn: dates go in as ISO text, and True as -1, VB's own value for it.
void bindVariant(sqlite3_stmt* stmt, int index, const vb::Variant& v) {
    switch (v.type()) {
        case vb::VarType::Empty:
        case vb::VarType::Null:
            sqlite3_bind_null(stmt, index);
            break;
        case vb::VarType::Boolean:
            sqlite3_bind_int(stmt, index, v.toBool() ? -1 : 0);
            break;
        case vb::VarType::Integer:
        case vb::VarType::Long:
            sqlite3_bind_int(stmt, index, v.toLong());
            break;
        case vb::VarType::Double:
        case vb::VarType::Currency:
            sqlite3_bind_double(stmt, index, v.toDouble());
            break;
        case vb::VarType::Date: {
            std::string iso = vb::isoDateText(v.toDate());
            // The text is a local that ends with this block, so SQLite has to make its own copy.
            sqlite3_bind_text(stmt, index, iso.data(), static_cast<int>(iso.size()),
                              SQLITE_TRANSIENT);
            break;
        }
        case vb::VarType::String: {
            const std::string& s = v.stringRef();
            // Not copied: v must stay alive and unchanged until the parameter is bound again or
            // the statement is finalized.
            sqlite3_bind_text(stmt, index, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
            break;
        }
        default:
            throw vb::VbError(vb::kTypeMismatch, "An object cannot be stored in a field.");
    }
}

// Reads one value of the current row. SQLite types each value and not the column, so the storage
// class is looked at first and the column's kind then decides what the value becomes.
vb::Variant readColumn(sqlite3_stmt* stmt, int col, FieldKind kind) {
    // Asked before any text is fetched, because fetching may convert the value and leave its
    // reported type undefined.
    int type = sqlite3_column_type(stmt, col);
    if (type == SQLITE_NULL) return vb::Variant(vb::null);
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        switch (kind) {
            case FieldKind::Boolean:
                // Any number but 0 is True, so both -1 and 1 read as True.
                return vb::Variant(sqlite3_column_double(stmt, col) != 0);
            case FieldKind::Date:
                // A number in a date column is taken as a date serial.
                return vb::Variant(vb::Date{sqlite3_column_double(stmt, col)});
            case FieldKind::Double:
                return vb::Variant(sqlite3_column_double(stmt, col));
            case FieldKind::Text:
                if (type == SQLITE_FLOAT)
                    return vb::Variant(vb::NumberText(sqlite3_column_double(stmt, col)));
                return vb::Variant(std::to_string(sqlite3_column_int64(stmt, col)));
            default:
                // Long and Any keep the stored form, so a fraction found in a Long column is not
                // cut off.
                if (type == SQLITE_INTEGER)
                    return vb::Variant(static_cast<long long>(sqlite3_column_int64(stmt, col)));
                return vb::Variant(sqlite3_column_double(stmt, col));
        }
    }
    // Text is fetched before its length, as the length then belongs to the converted text. The
    // pointer can be null for an empty blob.
    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
    int len = sqlite3_column_bytes(stmt, col);
    if (kind == FieldKind::Date) {
        vb::Date d;
        if (readIsoDate(text, len, d)) return vb::Variant(d);
        // Text that is no date in either reading falls through and is returned as a string, so
        // reading a row does not fail on it.
        if (auto p = vb::parseDate(std::string_view(text, len))) return vb::Variant(*p);
    } else if (kind == FieldKind::Any) {
        // What an expression passes on from a date column (Max, IIf, a
        // subquery's column) is a date, as the layer stores it.
        vb::Date d;
        // Only the ISO forms count here; "1/2/2024" stays text. An expression that shapeOf marked
        // as Text does not come this way, so its text stays text even when it looks like a date.
        if (text && readIsoDate(text, len, d)) return vb::Variant(d);
    }
    return vb::Variant(std::string(text ? text : "", static_cast<size_t>(len)));
}

// Turns a value into what a field of this kind holds, or raises the conversion error. Null and
// Empty both become Null for every kind, before any other rule applies.
vb::Variant convertForField(const vb::Variant& v, FieldKind kind) {
    if (v.isNull() || v.isEmpty()) return vb::Variant(vb::null);
    auto refuse = [&]() -> vb::Variant {
        throw vb::VbError(kDbConversionError, "Data type conversion error.");
    };
    switch (kind) {
        case FieldKind::Any:
            return v;
        case FieldKind::Text:
            if (v.isString()) return v;
            // The same ISO form that bindVariant stores for a date.
            if (v.isDate()) return vb::Variant(vb::isoDateText(v.toDate()));
            return vb::Variant(v.toString());
        case FieldKind::Boolean:
            if (v.isBoolean()) return v;
            if (v.isString()) {
                double d = 0;
                const std::string& s = v.stringRef();
                // Numbers are tried before words: "0" gives False and "-1" True, then True, Yes,
                // False and No count in any case. Other text is refused.
                if (vb::TryParseNumberStrict(s, d)) return vb::Variant(d != 0);
                if (vb::EqualsIgnoreCase(vb::Trim(s), "True") ||
                    vb::EqualsIgnoreCase(vb::Trim(s), "Yes"))
                    return vb::Variant(true);
                if (vb::EqualsIgnoreCase(vb::Trim(s), "False") ||
                    vb::EqualsIgnoreCase(vb::Trim(s), "No"))
                    return vb::Variant(false);
                return refuse();
            }
            return vb::Variant(v.toDouble() != 0);
        case FieldKind::Date:
            if (v.isDate()) return v;
            if (v.isString()) {
                if (auto d = vb::parseDate(v.stringRef())) return vb::Variant(*d);
                return refuse();
            }
            // A plain number is taken as a date serial, as in readColumn.
            return vb::Variant(vb::Date{v.toDouble()});
        case FieldKind::Long:
        case FieldKind::Double: {
            double d = 0;
            if (v.isString()) {
                if (!vb::TryParseNumberStrict(v.stringRef(), d)) return refuse();
            } else if (v.isBoolean()) {
                // True becomes -1, matching what bindVariant stores for a Boolean.
                d = v.toBool() ? -1 : 0;
            } else {
                d = v.toDouble();
            }
            if (kind == FieldKind::Long) {
                // Below 2^31 in size the value becomes a Long. Larger ones would not fit, so they
                // are rounded to a whole number and stay Double: 3000000000.4 becomes 3000000000.
                if (std::fabs(d) < 2147483648.0) return vb::Variant(vb::Variant(d).toLong());
                return vb::Variant(std::nearbyint(d));
            }
            return vb::Variant(d);
        }
    }
    return v;
}

// Text that is empty or blank becomes Null when it is meant for a number or date field. Other
// values pass unchanged, since nothing is converted here; text and Boolean fields keep their blank
// text.
vb::Variant valueForCopy(const vb::Variant& v, FieldKind kind) {
    const bool numberOrDate =
        kind == FieldKind::Long || kind == FieldKind::Double || kind == FieldKind::Date;
    if (numberOrDate && v.isString() && vb::Trim(v.stringRef()).empty())
        return vb::Variant(vb::null);
    return v;
}

}  // namespace tds::db
