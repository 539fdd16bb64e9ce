#include <cctype>
#include <string>
#include <string_view>
#include <utility>

#include "platform/db/database_impl.h"

namespace tds::db {

StatementError::StatementError(const vb::VbError& error, std::string file, std::string table,
                               bool writes, std::string reason)
    : vb::VbError(error),
      file_(std::move(file)),
      table_(std::move(table)),
      writes_(writes),
      reason_(std::move(reason)) {}

namespace {

// Reads a statement's leading words and names one at a time.
class Words {
  public:
    explicit Words(std::string_view sql) : sql_(sql) {}

    // The next word, in capitals, or "" at a name or the end.
    std::string word() {
        blanks();
        std::string w;
        while (at_ < sql_.size() &&
               (std::isalpha(static_cast<unsigned char>(sql_[at_])) || sql_[at_] == '*')) {
            w += static_cast<char>(std::toupper(static_cast<unsigned char>(sql_[at_])));
            ++at_;
        }
        return w;
    }

    // Takes `expected` when it is the next word.
    bool take(std::string_view expected) {
        const size_t from = at_;
        if (word() == expected) return true;
        at_ = from;
        return false;
    }

    // The next name: [bracketed], "quoted", `quoted` or bare, the last part
    // of a dotted one.
    std::string name() {
        std::string part;
        do {
            blanks();
            part = quotedOrBare();
        } while (!part.empty() && at_ < sql_.size() && sql_[at_] == '.' && ++at_);
        return part;
    }

  private:
    void blanks() {
        while (at_ < sql_.size() && std::isspace(static_cast<unsigned char>(sql_[at_]))) ++at_;
    }

    std::string quotedOrBare() {
        if (at_ >= sql_.size()) return "";
        const char open = sql_[at_];
        const char close = open == '[' ? ']' : open;
        if (open == '[' || open == '"' || open == '`') {
            std::string n;
            for (++at_; at_ < sql_.size(); ++at_) {
                if (sql_[at_] != close) {
                    n += sql_[at_];
                } else if (close != ']' && at_ + 1 < sql_.size() && sql_[at_ + 1] == close) {
                    n += close;  // a doubled quote stands for one
                    ++at_;
                } else {
                    ++at_;
                    break;
                }
            }
            return n;
        }
        std::string n;
        while (at_ < sql_.size() && (std::isalnum(static_cast<unsigned char>(sql_[at_])) ||
                                     sql_[at_] == '_' || sql_[at_] == '$'))
            n += sql_[at_++];
        return n;
    }

    std::string_view sql_;
    size_t at_ = 0;
};

}  // namespace

std::string writtenTable(std::string_view sql) {
    Words words(sql);
    const std::string verb = words.word();
    if (verb == "INSERT" || verb == "UPDATE") {
        // INSERT OR REPLACE INTO, UPDATE OR IGNORE
        if (words.take("OR")) words.word();
        if (verb == "INSERT" && !words.take("INTO")) return "";
        return words.name();
    }
    if (verb == "REPLACE") return words.take("INTO") ? words.name() : "";
    if (verb == "DELETE") {
        words.take("*");
        return words.take("FROM") ? words.name() : "";
    }
    return "";
}

}  // namespace tds::db
