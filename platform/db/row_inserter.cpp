// New rows of one table written several to a statement.
#include <algorithm>
#include <memory>
#include <string>

#include "platform/db/database_impl.h"

namespace tds::db {

namespace {
// The rows of one statement: as many as keep its values within the 999 the
// engine takes in any build, and no more than 32 (beyond that a statement
// saves little more).
int rowsPerStatement(int columns) {
    return std::clamp(999 / std::max(columns, 1), 1, 32);
}
}  // namespace

RowInserter::RowInserter(Database& database, std::string head, int columns)
    : database_(database),
      head_(std::move(head)),
      columns_(columns),
      rowsPerStatement_(rowsPerStatement(columns)) {
    values_.reserve(static_cast<size_t>(rowsPerStatement_ * columns_));
    texts_.reserve(static_cast<size_t>(rowsPerStatement_ * columns_));
    statements_.resize(static_cast<size_t>(rowsPerStatement_) + 1);
}

RowInserter::~RowInserter() = default;

long RowInserter::Add(std::span<const Param> row) {
    if (static_cast<int>(row.size()) != columns_)
        throw vb::VbError(kDbTooFewParameters, "Too few parameters. Expected " +
                                                   std::to_string(columns_) + ", given " +
                                                   std::to_string(row.size()) + ".");
    for (const Param& p : row) {
        if (p.kind_ != Param::Kind::Text) {
            values_.push_back(p);
            continue;
        }
        // Within the reserve: the texts held so far do not move.
        texts_.emplace_back(p.text_);
        values_.emplace_back(std::string_view(texts_.back()));
    }
    return static_cast<int>(values_.size()) == rowsPerStatement_ * columns_ ? Flush() : 0;
}

long RowInserter::Flush() {
    const int rows = static_cast<int>(values_.size()) / columns_;
    if (rows == 0) return 0;
    std::unique_ptr<Statement>& statement = statements_[static_cast<size_t>(rows)];
    if (!statement) {
        const std::string one = "(" + Placeholders(static_cast<std::size_t>(columns_)) + ")";
        std::string sql = head_ + " VALUES ";
        for (int r = 0; r < rows; ++r) sql += (r ? ", " : "") + one;
        statement = std::make_unique<Statement>(database_, std::move(sql));
    }
    struct Clear {
        RowInserter& inserter;
        ~Clear() {
            inserter.values_.clear();
            inserter.texts_.clear();
        }
    } clear{*this};
    return statement->Run(values_);
}

}  // namespace tds::db
