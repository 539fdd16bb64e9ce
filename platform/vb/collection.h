#pragma once
// VB Collection: items in insertion order, optionally under a unique key that
// is compared without regard to letter case. Keys are looked up in a hash
// table, so a lookup costs the same in a collection of ten items or of ten
// thousand; items are reached by 1-based index in constant time.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/vb/variant.h"

namespace tds::vb {

class Collection {
  public:
    // Appends `item`. A key already present (in any letter case) raises error 457.
    void Add(Variant item, std::optional<std::string> key = std::nullopt);
    // VB's Add with Before / After: `position` names an existing item by its
    // 1-based index (a number) or its key (a text); the new item goes just
    // before or just after it. A position that names no item raises error 5.
    void AddBefore(Variant item, std::optional<std::string> key, const Variant& position);
    void AddAfter(Variant item, std::optional<std::string> key, const Variant& position);
    // 1-based index; out of range raises error 9.
    Variant& Item(long index);
    // A key that is not there raises error 5.
    Variant& Item(std::string_view key);
    bool Contains(std::string_view key) const;
    void Remove(long index);            // out of range: error 9
    void Remove(std::string_view key);  // not there: error 5
    long Count() const { return static_cast<long>(items_.size()); }

    struct Entry {
        Variant item;
        std::optional<std::string> key;
    };

    // Read-only walk in order (For Each); items change through Item().
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

  private:
    // Key folded to one letter case -> index into items_.
    using KeyIndex = std::unordered_map<std::string, size_t>;

    void insertAt(size_t at, Variant item, std::optional<std::string> key);
    size_t indexOfPosition(const Variant& position) const;  // 0-based; error 5 when none
    KeyIndex::const_iterator findKey(std::string_view key) const;
    void eraseAt(size_t at);

    std::vector<Entry> items_;
    KeyIndex keys_;
};

}  // namespace tds::vb
