#pragma once
// A row of monthly values as the projection steps hand them to the exemption
// rules: the values of an array whose first index is `lower` (a calendar-month
// array runs 1 to 12; a few callers build rows from 0). Every element is taken
// by its numeric reading, so a text counts by the number it holds and an empty
// element counts 0.
#include <array>
#include <vector>

#include "platform/vb/numeric.h"
#include "platform/vb/variant.h"
#include "platform/vb/vb_error.h"

namespace tds {

struct MonthRow {
    int lower = 1;
    std::vector<vb::Variant> values;

    // Twelve calendar months, indexed 1 to 12.
    static MonthRow months(const std::array<double, 12>& amounts) {
        MonthRow row;
        for (double a : amounts) row.values.emplace_back(a);
        return row;
    }
    // Twelve times the same amount, indexed from `first`.
    static MonthRow filled(double amount, int first = 1) {
        MonthRow row{first, std::vector<vb::Variant>(12, vb::Variant(amount))};
        return row;
    }

    int upper() const { return lower + static_cast<int>(values.size()) - 1; }
    // The element at `index`; outside the bounds: error 9, as an array would.
    const vb::Variant& at(int index) const {
        if (index < lower || index > upper()) throw vb::VbError(vb::kSubscriptOutOfRange);
        return values[static_cast<size_t>(index - lower)];
    }
    double reading(int index) const { return vb::NumericReading(at(index)); }
};

// A row the caller may leave out: using one that is absent fails as using a
// Variant that holds no array does (type mismatch).
inline const MonthRow& present(const MonthRow* row) {
    if (!row) throw vb::VbError(vb::kTypeMismatch);
    return *row;
}

}  // namespace tds
