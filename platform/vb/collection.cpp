/*
 * Keeps the items in a vector, which fixes their order, and beside it a hash table from folded key
 * to vector index. Public calls turn a position or key into an index, then go through insertAt()
 * or eraseAt(), which must keep both structures in step.
 */
#include "platform/vb/collection.h"

#include "platform/vb/strings.h"

namespace tds::vb {

namespace {

// Keys are compared without regard to letter case: the table holds them in
// capitals.
std::string foldKey(std::string_view key) {
    return UCase(key);
}

}  // namespace

Collection::KeyIndex::const_iterator Collection::findKey(std::string_view key) const {
    return keys_.find(foldKey(key));
}

void Collection::insertAt(size_t at, Variant item, std::optional<std::string> key) {
    std::string folded;
    if (key) {
        folded = foldKey(*key);
        // Checked before anything changes, so a refused duplicate leaves the collection as it was.
        if (keys_.contains(folded)) throw VbError(kKeyAlreadyAssociated);
    }
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at),
                  Entry{std::move(item), std::move(key)});
    // Items after the new one moved up by one.
    if (at + 1 < items_.size()) {
        // Runs before the new key is entered, so that key is not shifted itself. Inserting at 1
        // moves keys at 1 and 2 to 2 and 3. An append skips this walk.
        for (auto& [k, index] : keys_) {
            if (index >= at) ++index;
        }
    }
    if (items_[at].key) keys_.emplace(std::move(folded), at);
}

void Collection::eraseAt(size_t at) {
    // The key goes first, because its text is read from the entry about to be erased.
    if (items_[at].key) keys_.erase(foldKey(*items_[at].key));
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(at));
    if (at < items_.size()) {
        for (auto& [k, index] : keys_) {
            if (index > at) --index;
        }
    }
}

size_t Collection::indexOfPosition(const Variant& position) const {
    // A text is always taken as a key, even "2"; only other values count as a 1-based index.
    if (position.isString()) {
        auto it = findKey(position.stringRef());
        if (it == keys_.end()) throw VbError(kInvalidProcedureCall);
        return it->second;
    }
    const long index = position.toLong();
    if (index < 1 || index > Count()) throw VbError(kInvalidProcedureCall);
    return static_cast<size_t>(index - 1);
}

void Collection::Add(Variant item, std::optional<std::string> key) {
    insertAt(items_.size(), std::move(item), std::move(key));
}

void Collection::AddBefore(Variant item, std::optional<std::string> key, const Variant& position) {
    insertAt(indexOfPosition(position), std::move(item), std::move(key));
}

void Collection::AddAfter(Variant item, std::optional<std::string> key, const Variant& position) {
    // After the last item this equals the item count, which insertAt() treats as an append.
    insertAt(indexOfPosition(position) + 1, std::move(item), std::move(key));
}

// The reference points into the vector, so adding or removing items can invalidate it.
Variant& Collection::Item(long index) {
    if (index < 1 || index > Count()) throw VbError(kSubscriptOutOfRange);
    return items_[static_cast<size_t>(index - 1)].item;
}

Variant& Collection::Item(std::string_view key) {
    auto it = findKey(key);
    if (it == keys_.end()) throw VbError(kInvalidProcedureCall);
    return items_[it->second].item;
}

bool Collection::Contains(std::string_view key) const {
    return findKey(key) != keys_.end();
}

void Collection::Remove(long index) {
    if (index < 1 || index > Count()) throw VbError(kSubscriptOutOfRange);
    eraseAt(static_cast<size_t>(index - 1));
}

void Collection::Remove(std::string_view key) {
    auto it = findKey(key);
    if (it == keys_.end()) throw VbError(kInvalidProcedureCall);
    eraseAt(it->second);
}

}  // namespace tds::vb
