#pragma once
// VB Collection: items in insertion order, optionally under a unique key that
// is compared without regard to letter case.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vb/variant.h"

namespace tds::vb {

class Collection {
  public:
    // A key already present raises error 457.
    void Add(Variant item, std::optional<std::string> key = std::nullopt);
    // 1-based index; out of range raises error 9.
    Variant& Item(long index);
    // A key that is not there raises error 5.
    Variant& Item(std::string_view key);
    bool Contains(std::string_view key) const;
    void Remove(long index);
    void Remove(std::string_view key);
    long Count() const { return static_cast<long>(items_.size()); }

    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

    struct Entry {
        Variant item;
        std::optional<std::string> key;
    };

  private:
    std::vector<Entry> items_;
};

}  // namespace tds::vb
