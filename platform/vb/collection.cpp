#include "platform/vb/collection.h"

#include "platform/vb/strings.h"

namespace tds::vb {

namespace {

template <class Entries>
auto findKey(Entries& items, std::string_view key) {
    for (auto it = items.begin(); it != items.end(); ++it) {
        if (it->key && EqualsIgnoreCase(*it->key, key)) return it;
    }
    return items.end();
}

}  // namespace

void Collection::Add(Variant item, std::optional<std::string> key) {
    if (key && findKey(items_, *key) != items_.end()) throw VbError(kKeyAlreadyAssociated);
    items_.push_back(Entry{std::move(item), std::move(key)});
}

Variant& Collection::Item(long index) {
    if (index < 1 || index > Count()) throw VbError(kSubscriptOutOfRange);
    return items_[static_cast<size_t>(index - 1)].item;
}

Variant& Collection::Item(std::string_view key) {
    auto it = findKey(items_, key);
    if (it == items_.end()) throw VbError(kInvalidProcedureCall);
    return it->item;
}

bool Collection::Contains(std::string_view key) const {
    return findKey(items_, key) != items_.end();
}

void Collection::Remove(long index) {
    if (index < 1 || index > Count()) throw VbError(kSubscriptOutOfRange);
    items_.erase(items_.begin() + (index - 1));
}

void Collection::Remove(std::string_view key) {
    auto it = findKey(items_, key);
    if (it == items_.end()) throw VbError(kInvalidProcedureCall);
    items_.erase(it);
}

}  // namespace tds::vb
