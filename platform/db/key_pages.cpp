#include "platform/db/key_pages.h"

#include <utility>

namespace tds::db {

std::string KeyRange::condition(const std::string& column) const {
    if (whole()) return "";
    if (!after) return "(" + column + " <= ? Or " + column + " Is Null)";
    if (!upTo) return column + " > ?";
    return column + " > ? And " + column + " <= ?";
}

std::vector<vb::Variant> KeyRange::parameters() const {
    std::vector<vb::Variant> values;
    if (after) values.emplace_back(*after);
    if (upTo) values.emplace_back(*upTo);
    return values;
}

KeyPages::KeyPages(Database& database, std::string table, std::string column, long pageSize)
    : db_(database), table_(std::move(table)), column_(std::move(column)), pageSize_(pageSize) {}

std::vector<std::string> KeyPages::next() {
    std::vector<std::string> keys;
    if (done_) return keys;
    const std::string select = "SELECT TOP " + std::to_string(pageSize_) + " " + column_ +
                               " FROM " + table_ + " WHERE " + column_ + " Is Not Null";
    const std::string grouped = " GROUP BY " + column_ + " ORDER BY " + column_;
    auto rs = after_ ? db_.OpenRecordset(select + " And " + column_ + " > ?" + grouped, *after_)
                     : db_.OpenRecordset(select + grouped);
    for (; !rs.Eof(); rs.MoveNext()) keys.push_back(rs.Fields(0).Value().toString());
    if (static_cast<long>(keys.size()) < pageSize_) done_ = true;
    if (!keys.empty()) after_ = keys.back();
    return keys;
}

std::optional<KeyRange> KeyPages::nextRange() {
    if (done_) return std::nullopt;
    KeyRange range;
    range.after = after_;
    const std::vector<std::string> keys = next();
    // A full page may be followed by more keys: its range ends at its last.
    if (static_cast<long>(keys.size()) == pageSize_) range.upTo = keys.back();
    return range;
}

}  // namespace tds::db
