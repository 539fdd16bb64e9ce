#include "platform/vb/format.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/vb/date_parts.h"
#include "platform/vb/decimal_text.h"
#include "platform/vb/numeric.h"
#include "platform/vb/strings.h"

namespace tds::vb {

namespace {

char lowerChar(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool startsWithNoCase(std::string_view s, size_t i, std::string_view word) {
    if (s.size() - i < word.size()) return false;
    for (size_t k = 0; k < word.size(); ++k) {
        if (lowerChar(s[i + k]) != lowerChar(word[k])) return false;
    }
    return true;
}

bool isDateLetter(char c) {
    switch (lowerChar(c)) {
        case 'd':
        case 'm':
        case 'y':
        case 'h':
        case 'n':
        case 's':
        case 'w':
        case 'q':
            return true;
        default:
            return false;
    }
}

// What the unquoted characters of a format string ask for.
struct FormatKind {
    bool placeholders = false;  // 0 # %
    bool dateTokens = false;    // d m y h n s w q, AM/PM
};

FormatKind classify(std::string_view f) {
    FormatKind k;
    for (size_t i = 0; i < f.size(); ++i) {
        char c = f[i];
        if (c == '"') {
            auto close = f.find('"', i + 1);
            if (close == std::string_view::npos) break;
            i = close;
        } else if (c == '\\') {
            ++i;
        } else if (c == '0' || c == '#' || c == '%') {
            k.placeholders = true;
        } else if (isDateLetter(c) || startsWithNoCase(f, i, "am/pm") ||
                   startsWithNoCase(f, i, "a/p")) {
            k.dateTokens = true;
        }
    }
    return k;
}

std::string padded(long long v, int width) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*lld", width, v);
    return buf;
}

const char* const kWeekdayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                     "Thursday", "Friday", "Saturday"};

// ---- dates ---------------------------------------------------------------

std::string formatDate(Date d, std::string_view f);

// Whether a date format shows the hour on the twelve-hour clock: it holds an
// AM/PM marker outside its quoted and escaped texts.
bool onTwelveHourClock(std::string_view f) {
    for (size_t i = 0; i < f.size(); ++i) {
        if (f[i] == '"') {
            auto close = f.find('"', i + 1);
            if (close == std::string_view::npos) return false;
            i = close;
        } else if (f[i] == '\\') {
            ++i;
        } else if (startsWithNoCase(f, i, "am/pm") || startsWithNoCase(f, i, "a/p") ||
                   startsWithNoCase(f, i, "ampm")) {
            return true;
        }
    }
    return false;
}

// The AM/PM marker at f[i] ("AM/PM", "am/pm", "AMPM", "A/P", "a/p"), appended
// for the hour; the length of the marker, 0 where none stands.
size_t appendDayHalf(std::string& out, std::string_view f, size_t i, int hour) {
    const bool upper = std::isupper(static_cast<unsigned char>(f[i])) != 0;
    const bool morning = hour < 12;
    if (startsWithNoCase(f, i, "am/pm")) {
        out += morning ? (upper ? "AM" : "am") : (upper ? "PM" : "pm");
        return 5;
    }
    if (startsWithNoCase(f, i, "ampm")) {
        out += morning ? "AM" : "PM";
        return 4;
    }
    if (startsWithNoCase(f, i, "a/p")) {
        out += morning ? (upper ? "A" : "a") : (upper ? "P" : "p");
        return 3;
    }
    return 0;
}

// What a run of one date letter shows of a date.
struct DateFields {
    Date date;
    detail::DateParts parts;
    int hour;     // on the clock the format uses
    int weekday;  // 1 for Sunday
};

// Appends the field a run of `run` letters `letter` stands for; returns how
// many of the letters it used (the rest start the next field). `afterHour`:
// an "m" or "mm" straight after an hour is the minute.
size_t appendDateField(std::string& out, char letter, size_t run, const DateFields& d,
                       bool afterHour) {
    const detail::DateParts& p = d.parts;
    size_t used = run;
    switch (letter) {
        case 'd':
            used = std::min<size_t>(run, 6);
            if (used == 1)
                out += std::to_string(p.dayOfMonth);
            else if (used == 2)
                out += padded(p.dayOfMonth, 2);
            else if (used == 3)
                out += std::string(kWeekdayNames[d.weekday - 1]).substr(0, 3);
            else if (used == 4)
                out += kWeekdayNames[d.weekday - 1];
            else if (used == 5)
                out += formatDate(d.date, "dd/mm/yyyy");
            else
                out += formatDate(d.date, "d mmmm yyyy");
            break;
        case 'm':
            used = std::min<size_t>(run, 4);
            if (afterHour && used <= 2) {
                out += used == 1 ? std::to_string(p.minute) : padded(p.minute, 2);
            } else if (used == 1) {
                out += std::to_string(p.month);
            } else if (used == 2) {
                out += padded(p.month, 2);
            } else {
                out += monthName(p.month, used == 3);
            }
            break;
        case 'y':
            if (run >= 4) {
                used = 4;
                out += padded(p.year, 4);
            } else if (run >= 2) {
                used = 2;
                out += padded(p.year % 100, 2);
            } else {
                used = 1;
                out += std::to_string(p.day - detail::dayNumber(p.year, 1, 1) + 1);
            }
            break;
        case 'h':
            used = std::min<size_t>(run, 2);
            out += used == 1 ? std::to_string(d.hour) : padded(d.hour, 2);
            break;
        case 'n':
            used = std::min<size_t>(run, 2);
            out += used == 1 ? std::to_string(p.minute) : padded(p.minute, 2);
            break;
        case 's':
            used = std::min<size_t>(run, 2);
            out += used == 1 ? std::to_string(p.second) : padded(p.second, 2);
            break;
        case 'w':
            used = std::min<size_t>(run, 2);
            if (used == 1) {
                out += std::to_string(d.weekday);
            } else {
                // Week of the year, weeks starting on Sunday, week 1 holding 1 January.
                long long jan1 = detail::dayNumber(p.year, 1, 1);
                int jan1Weekday = Weekday(Date{static_cast<double>(jan1)});
                out += std::to_string((p.day - jan1 + jan1Weekday - 1) / 7 + 1);
            }
            break;
        case 'q':
            used = 1;
            out += std::to_string((p.month - 1) / 3 + 1);
            break;
    }
    return used;
}

std::string formatDate(Date d, std::string_view f) {
    DateFields fields{d, detail::splitDate(d), 0, Weekday(d)};
    const int hour = fields.parts.hour;
    fields.hour = onTwelveHourClock(f) ? (hour % 12 == 0 ? 12 : hour % 12) : hour;
    std::string out;
    bool afterHour = false;  // "m" straight after an hour is the minute
    for (size_t i = 0; i < f.size();) {
        const char c = f[i];
        if (c == '"') {
            auto close = f.find('"', i + 1);
            if (close == std::string_view::npos) close = f.size();
            out.append(f.substr(i + 1, close - i - 1));
            i = close + 1;
            continue;
        }
        if (c == '\\') {
            if (i + 1 < f.size()) out.push_back(f[i + 1]);
            i += 2;
            continue;
        }
        if (const size_t marker = appendDayHalf(out, f, i, hour)) {
            i += marker;
            continue;
        }
        if (!isDateLetter(c)) {
            out.push_back(c);
            ++i;
            continue;
        }
        const char letter = lowerChar(c);
        size_t run = 1;
        while (i + run < f.size() && lowerChar(f[i + run]) == letter) ++run;
        i += appendDateField(out, letter, run, fields, afterHour);
        afterHour = letter == 'h';
    }
    return out;
}

// ---- numbers -------------------------------------------------------------

// The fixed locale of the component: "." decimal separator, "," between groups
// of three digits, and the rupee shown before the amount, a blank between them
// and the minus sign (if any) after the blank: "Rs. 1,234.50", "Rs. -1,234.50".
constexpr const char* kCurrencyFormat = "\"Rs. \"#,##0.00;\"Rs. -\"#,##0.00";

struct NumberItem {
    enum Kind { Literal, Zero, Hash, Point, Comma, Percent, Exponent } kind;
    std::string text;        // Literal: the text; Exponent: "E" or "e"
    bool plusSign = false;   // Exponent: E+ / e+ (a sign either way) rather than E- / e-
    int exponentDigits = 0;  // Exponent: digit placeholders after the sign
    int exponentZeros = 0;   // Exponent: how many of those are 0 (the least digits shown)
};

std::vector<std::string> splitSections(std::string_view f) {
    std::vector<std::string> sections(1);
    for (size_t i = 0; i < f.size(); ++i) {
        char c = f[i];
        if (c == '"') {
            auto close = f.find('"', i + 1);
            if (close == std::string_view::npos) close = f.size() - 1;
            sections.back().append(f.substr(i, close - i + 1));
            i = close;
        } else if (c == '\\' && i + 1 < f.size()) {
            sections.back().append(f.substr(i, 2));
            ++i;
        } else if (c == ';') {
            sections.emplace_back();
        } else {
            sections.back().push_back(c);
        }
    }
    return sections;
}

std::vector<NumberItem> numberItems(std::string_view f) {
    std::vector<NumberItem> items;
    bool exponentSeen = false;
    for (size_t i = 0; i < f.size(); ++i) {
        char c = f[i];
        if (c == '"') {
            auto close = f.find('"', i + 1);
            if (close == std::string_view::npos) close = f.size();
            items.push_back({NumberItem::Literal, std::string(f.substr(i + 1, close - i - 1))});
            i = close;
        } else if (c == '\\') {
            if (i + 1 < f.size()) items.push_back({NumberItem::Literal, std::string(1, f[++i])});
        } else if ((c == 'E' || c == 'e') && !exponentSeen && i + 2 < f.size() &&
                   (f[i + 1] == '+' || f[i + 1] == '-') && (f[i + 2] == '0' || f[i + 2] == '#')) {
            // E+ E- e+ e-: scientific form, when digit placeholders follow the sign.
            NumberItem exponent{NumberItem::Exponent, std::string(1, c)};
            exponent.plusSign = f[i + 1] == '+';
            size_t j = i + 2;
            for (; j < f.size() && (f[j] == '0' || f[j] == '#'); ++j) {
                ++exponent.exponentDigits;
                if (f[j] == '0') ++exponent.exponentZeros;
            }
            items.push_back(std::move(exponent));
            exponentSeen = true;
            i = j - 1;
        } else if (c == '0') {
            items.push_back({NumberItem::Zero, {}});
        } else if (c == '#') {
            items.push_back({NumberItem::Hash, {}});
        } else if (c == '.') {
            items.push_back({NumberItem::Point, {}});
        } else if (c == ',') {
            items.push_back({NumberItem::Comma, {}});
        } else if (c == '%') {
            items.push_back({NumberItem::Percent, {}});
        } else {
            items.push_back({NumberItem::Literal, std::string(1, c)});
        }
    }
    return items;
}

bool isDigitItem(const NumberItem& it) {
    return it.kind == NumberItem::Zero || it.kind == NumberItem::Hash;
}

// A number's reading multiplied by 10^shift (exact: only the exponent moves).
detail::DecimalReading shifted(detail::DecimalReading d, int shift) {
    if (!d.digits.empty()) d.exponent += shift;
    return d;
}

// Where the placeholders of one section stand and what they ask for.
struct Layout {
    size_t point;              // index of the first ".", or items.size()
    size_t firstInt, lastInt;  // whole-number placeholders (== point when none)
    int intPlaceholders = 0, intZeros = 0, minInt = 0, maxDec = 0, minDec = 0, scale = 0;
    bool grouping = false, percent = false;
};

Layout layoutOf(const std::vector<NumberItem>& items) {
    Layout l;
    l.point = items.size();
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].kind == NumberItem::Point) {
            l.point = i;
            break;
        }
    }
    l.firstInt = l.lastInt = l.point;
    for (size_t i = 0; i < l.point; ++i) {
        if (isDigitItem(items[i])) {
            if (l.firstInt == l.point) l.firstInt = i;
            l.lastInt = i;
            ++l.intPlaceholders;
            if (items[i].kind == NumberItem::Zero) ++l.intZeros;
        }
    }
    for (size_t i = 0; i < l.point; ++i) {
        if (items[i].kind == NumberItem::Zero) {
            for (size_t k = i; k < l.point; ++k) l.minInt += isDigitItem(items[k]) ? 1 : 0;
            break;
        }
    }
    for (size_t i = 0; i < l.point; ++i) {
        if (items[i].kind != NumberItem::Comma || l.firstInt == l.point) continue;
        if (i > l.firstInt && i < l.lastInt) l.grouping = true;
    }
    // Commas straight after the last whole-number placeholder divide by 1000 each.
    if (l.lastInt != l.point) {
        for (size_t i = l.lastInt + 1; i < l.point && items[i].kind == NumberItem::Comma; ++i)
            ++l.scale;
    }
    for (size_t i = l.point + 1; i < items.size(); ++i) {
        if (isDigitItem(items[i])) {
            ++l.maxDec;
            if (items[i].kind == NumberItem::Zero) l.minDec = l.maxDec;
        }
    }
    for (const auto& it : items) l.percent = l.percent || it.kind == NumberItem::Percent;
    return l;
}

// Lays the digits of `whole` and `fraction` into the placeholders of `items`.
std::string render(const std::vector<NumberItem>& items, const Layout& l, std::string whole,
                   std::string fraction) {
    if (whole == "0") whole.clear();
    if (whole.size() < static_cast<size_t>(l.minInt))
        whole.insert(0, static_cast<size_t>(l.minInt) - whole.size(), '0');
    while (fraction.size() > static_cast<size_t>(l.minDec) && fraction.back() == '0')
        fraction.pop_back();

    // Whole part, built right to left.
    std::string rev;
    size_t remaining = whole.size();  // digits of `whole` not yet placed
    auto placeDigit = [&](bool all) {
        do {
            if (remaining == 0) return;
            size_t fromRight = whole.size() - remaining;
            if (l.grouping && fromRight > 0 && fromRight % 3 == 0) rev.push_back(',');
            rev.push_back(whole[--remaining]);
        } while (all);
    };
    if (l.intPlaceholders == 0) placeDigit(true);
    for (size_t i = l.point; i-- > 0;) {
        const NumberItem& it = items[i];
        if (isDigitItem(it)) {
            placeDigit(i == l.firstInt);
        } else if (it.kind == NumberItem::Literal) {
            rev.append(it.text.rbegin(), it.text.rend());
        } else if (it.kind == NumberItem::Percent) {
            rev.push_back('%');
        } else if (it.kind == NumberItem::Comma && (l.firstInt == l.point || i < l.firstInt)) {
            rev.push_back(',');
        }
    }
    std::string out(rev.rbegin(), rev.rend());
    if (l.point < items.size()) out.push_back('.');
    size_t digit = 0;
    for (size_t i = l.point + 1; i < items.size(); ++i) {
        const NumberItem& it = items[i];
        if (isDigitItem(it)) {
            if (digit < fraction.size()) out.push_back(fraction[digit]);
            ++digit;
        } else if (it.kind == NumberItem::Literal) {
            out += it.text;
        } else if (it.kind == NumberItem::Percent) {
            out.push_back('%');
        } else if (it.kind == NumberItem::Point) {
            out.push_back('.');
        }
    }
    return out;
}

// Splits the digit string of a value scaled by 10^decimals into whole and fraction.
void splitScaled(std::string n, int decimals, std::string& whole, std::string& fraction) {
    const auto dec = static_cast<size_t>(decimals);
    if (n.size() < dec + 1) n.insert(0, dec + 1 - n.size(), '0');
    whole = n.substr(0, n.size() - dec);
    fraction = n.substr(n.size() - dec);
}

// One section of a number format applied to a magnitude (the sign is the
// caller's business). Rounds half away from zero on the decimal reading.
std::string formatMagnitude(detail::DecimalReading v, const std::vector<NumberItem>& all,
                            bool& roundedToZero) {
    // A scientific section: the mantissa's placeholders, the exponent, then literals.
    size_t exponentAt = all.size();
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i].kind == NumberItem::Exponent) exponentAt = i;
    }
    const std::vector<NumberItem> items(all.begin(),
                                        all.begin() + static_cast<std::ptrdiff_t>(exponentAt));
    const Layout l = layoutOf(items);
    v.negative = false;
    if (l.percent) v = shifted(v, 2);
    v = shifted(v, -3 * l.scale);

    std::string whole, fraction;
    if (exponentAt == all.size()) {
        std::string n = detail::roundedScaledDigits(v, l.maxDec, false);
        roundedToZero = n == "0";
        splitScaled(n, l.maxDec, whole, fraction);
        return render(items, l, whole, fraction);
    }

    // Scientific: as many whole digits in the mantissa as the section has 0
    // placeholders before the point (at least one); the exponent says how far
    // the point moved.
    const NumberItem& e = all[exponentAt];
    const int wholeDigits = std::max(1, l.intZeros);
    int exponent = 0;
    std::string n = "0";
    if (!v.digits.empty()) {
        exponent = v.exponent - wholeDigits;
        n = detail::roundedScaledDigits(shifted(v, -exponent), l.maxDec, false);
        if (n.size() > static_cast<size_t>(wholeDigits + l.maxDec)) {  // 9.999 -> 10.00
            ++exponent;
            n = detail::roundedScaledDigits(shifted(v, -exponent), l.maxDec, false);
        }
    }
    roundedToZero = n == "0";
    if (roundedToZero) exponent = 0;
    splitScaled(n, l.maxDec, whole, fraction);
    // The mantissa shows its whole digits even under # placeholders.
    Layout mantissa = l;
    mantissa.minInt = std::max(l.minInt, wholeDigits);
    std::string out = render(items, mantissa, whole, fraction);
    out += e.text;
    if (exponent < 0)
        out.push_back('-');
    else if (e.plusSign)
        out.push_back('+');
    std::string digits = std::to_string(exponent < 0 ? -exponent : exponent);
    const auto least = static_cast<size_t>(std::max(1, e.exponentZeros));
    if (digits.size() < least) digits.insert(0, least - digits.size(), '0');
    out += digits;
    for (size_t i = exponentAt + 1; i < all.size(); ++i) {
        if (all[i].kind == NumberItem::Literal) out += all[i].text;
        if (all[i].kind == NumberItem::Percent) out.push_back('%');
    }
    return out;
}

// The decimal reading of a number as Format sees it: a Double at 15
// significant digits, a Currency with every one of its digits.
detail::DecimalReading readingOf(const Variant& value, double number) {
    if (value.type() != VarType::Currency) return detail::readDecimal(number);
    const std::int64_t scaled = value.toCurrency().scaled;
    detail::DecimalReading d;
    if (scaled == 0) return d;
    d.negative = scaled < 0;
    const std::uint64_t magnitude =
        d.negative ? 0 - static_cast<std::uint64_t>(scaled) : static_cast<std::uint64_t>(scaled);
    d.digits = std::to_string(magnitude);
    d.exponent = static_cast<int>(d.digits.size()) - 4;
    while (d.digits.back() == '0') d.digits.pop_back();
    return d;
}

std::string formatNumber(const detail::DecimalReading& x, std::string_view f) {
    std::vector<std::string> sections = splitSections(f);
    const bool zero = x.digits.empty();
    bool showMinus = x.negative;
    std::string_view section = sections[0];
    if (x.negative && sections.size() >= 2 && !sections[1].empty()) {
        section = sections[1];
        showMinus = false;
    } else if (zero && sections.size() >= 3 && !sections[2].empty()) {
        section = sections[2];
    }
    bool roundedToZero = false;
    std::string text = formatMagnitude(x, numberItems(section), roundedToZero);
    // An amount that rounds to zero is shown without a sign.
    return showMinus && !roundedToZero ? "-" + text : text;
}

std::string formatNumber(double x, std::string_view f) {
    if (!std::isfinite(x)) return NumberText(x);
    return formatNumber(detail::readDecimal(x), f);
}

// The fourth section of a number format is what Null shows; without one Null
// shows nothing.
std::string formatNull(std::string_view f) {
    std::vector<std::string> sections = splitSections(f);
    if (sections.size() < 4) return "";
    bool roundedToZero = false;
    return formatMagnitude(detail::DecimalReading{}, numberItems(sections[3]), roundedToZero);
}

// ---- named formats -------------------------------------------------------

struct Named {
    const char* name;
    const char* pattern;  // nullptr where the code handles it
    bool date;
};

const Named kNamed[] = {
    {"General Date", nullptr, true},      {"Long Date", "d mmmm yyyy", true},
    {"Medium Date", "dd-mmm-yy", true},   {"Short Date", "dd/mm/yyyy", true},
    {"Long Time", "hh:nn:ss", true},      {"Medium Time", "hh:nn AM/PM", true},
    {"Short Time", "hh:nn", true},        {"General Number", nullptr, false},
    {"Currency", kCurrencyFormat, false}, {"Fixed", "0.00", false},
    {"Standard", "#,##0.00", false},      {"Percent", "0.00%", false},
    {"Scientific", "0.00E+00", false},    {"Yes/No", nullptr, false},
    {"True/False", nullptr, false},       {"On/Off", nullptr, false},
};

const Named* findNamed(std::string_view f) {
    for (const auto& n : kNamed) {
        if (EqualsIgnoreCase(f, n.name)) return &n;
    }
    return nullptr;
}

// `value` is the number to show (a Currency keeps its four decimals).
std::string formatNamed(const Named& n, const Variant& value) {
    std::string_view name = n.name;
    const double number = value.isDate() ? value.toDate().serial : value.toDouble();
    if (name == "General Date") return dateText(Date{number});
    if (n.date) return formatDate(Date{number}, n.pattern);
    if (name == "Yes/No") return number != 0 ? "Yes" : "No";
    if (name == "True/False") return number != 0 ? "True" : "False";
    if (name == "On/Off") return number != 0 ? "On" : "Off";
    if (!std::isfinite(number)) return NumberText(number);
    if (name == "General Number")
        return value.type() == VarType::Currency ? value.toString() : NumberText(number);
    return formatNumber(readingOf(value, number), n.pattern);
}

}  // namespace

std::string Format(const Variant& value, std::string_view format) {
    if (value.isEmpty()) return "";
    const Named* named = findNamed(format);
    const FormatKind kind = classify(format);
    const bool dateFormat = named ? named->date : (kind.dateTokens && !kind.placeholders);
    if (value.isNull()) return named || dateFormat ? "" : formatNull(format);
    if (format.empty()) return value.toString();
    if (value.isObject()) throw VbError(kTypeMismatch);

    if (value.isString()) {
        const std::string& text = value.stringRef();
        double number;
        if (dateFormat) {
            auto d = parseDate(text);
            if (!d) return text;
            return named ? formatNamed(*named, Variant(*d)) : formatDate(*d, format);
        }
        if (!TryParseNumberStrict(text, number) || !std::isfinite(number)) return text;
        return named ? formatNamed(*named, Variant(number)) : formatNumber(number, format);
    }
    if (named) return formatNamed(*named, value);
    const double number = value.isDate() ? value.toDate().serial : value.toDouble();
    if (value.isDate() ? !kind.placeholders : dateFormat) return formatDate(Date{number}, format);
    if (!std::isfinite(number)) return NumberText(number);
    return formatNumber(readingOf(value, number), format);
}

}  // namespace tds::vb
