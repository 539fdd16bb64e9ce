// Dates read out of texts. A text that parseDate accepts must come back to the
// same date through its text forms and the formats the system writes dates in.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/vb/date.h"
#include "platform/vb/format.h"

using namespace tds::vb;

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

void checkReadsBack(const std::string& text, Date expected) {
    auto back = parseDate(text);
    check(back.has_value());
    check(*back == expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto parsed = parseDate(text);
    if (!parsed) return 0;
    const Date d = *parsed;
    checkReadsBack(dateText(d), d);
    checkReadsBack(isoDateText(d), d);
    const Date day = DateOnly(d);
    for (const char* format : {"dd/MMM/yyyy", "dd-MMM-yyyy", "dd/MM/yyyy", "dd MMMM yyyy",
                               "Short Date", "mmm d, yyyy"}) {
        checkReadsBack(Format(Variant(d), format), day);
    }
    checkReadsBack(Format(Variant(d), "yyyy-mm-dd hh:nn:ss"), d);
    // The parts agree with the date they came from.
    check(DateTime(Year(d), Month(d), Day(d), Hour(d), Minute(d), Second(d)) == d);
    check(Weekday(d) >= 1 && Weekday(d) <= 7);
    return 0;
}
