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

std::string formatDate(Date d, std::string_view f) {
    const detail::DateParts p = detail::splitDate(d);
    bool twelveHour = false;
    for (size_t i = 0; i < f.size(); ++i) {
        if (f[i] == '"') {
            auto close = f.find('"', i + 1);
            if (close == std::string_view::npos) break;
            i = close;
        } else if (f[i] == '\\') {
            ++i;
        } else if (startsWithNoCase(f, i, "am/pm") || startsWithNoCase(f, i, "a/p") ||
                   startsWithNoCase(f, i, "ampm")) {
            twelveHour = true;
        }
    }
    const int hour = twelveHour ? (p.hour % 12 == 0 ? 12 : p.hour % 12) : p.hour;
    const int weekday = Weekday(d);
    std::string out;
    bool afterHour = false;  // "m" straight after an hour is the minute
    for (size_t i = 0; i < f.size();) {
        char c = f[i];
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
        if (startsWithNoCase(f, i, "am/pm")) {
            bool upper = std::isupper(static_cast<unsigned char>(c)) != 0;
            out += p.hour < 12 ? (upper ? "AM" : "am") : (upper ? "PM" : "pm");
            i += 5;
            continue;
        }
        if (startsWithNoCase(f, i, "ampm")) {
            out += p.hour < 12 ? "AM" : "PM";
            i += 4;
            continue;
        }
        if (startsWithNoCase(f, i, "a/p")) {
            bool upper = std::isupper(static_cast<unsigned char>(c)) != 0;
            out += p.hour < 12 ? (upper ? "A" : "a") : (upper ? "P" : "p");
            i += 3;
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
        size_t used = run;
        bool wasHour = false;
        switch (letter) {
            case 'd':
                used = std::min<size_t>(run, 6);
                if (used == 1)
                    out += std::to_string(p.dayOfMonth);
                else if (used == 2)
                    out += padded(p.dayOfMonth, 2);
                else if (used == 3)
                    out += std::string(kWeekdayNames[weekday - 1]).substr(0, 3);
                else if (used == 4)
                    out += kWeekdayNames[weekday - 1];
                else if (used == 5)
                    out += formatDate(d, "dd/mm/yyyy");
                else
                    out += formatDate(d, "d mmmm yyyy");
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
                out += used == 1 ? std::to_string(hour) : padded(hour, 2);
                wasHour = true;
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
                    out += std::to_string(weekday);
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
        afterHour = wasHour;
        i += used;
    }
    return out;
}

// ---- numbers -------------------------------------------------------------

struct NumberItem {
    enum Kind { Literal, Zero, Hash, Point, Comma, Percent } kind;
    std::string text;  // for Literal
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
    for (size_t i = 0; i < f.size(); ++i) {
        char c = f[i];
        if (c == '"') {
            auto close = f.find('"', i + 1);
            if (close == std::string_view::npos) close = f.size();
            items.push_back({NumberItem::Literal, std::string(f.substr(i + 1, close - i - 1))});
            i = close;
        } else if (c == '\\') {
            if (i + 1 < f.size()) items.push_back({NumberItem::Literal, std::string(1, f[++i])});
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

// One section of a number format applied to a magnitude (the sign is the
// caller's business). Rounds half away from zero on the 15-digit reading.
std::string formatMagnitude(double v, const std::vector<NumberItem>& items, bool& roundedToZero) {
    size_t point = items.size();
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].kind == NumberItem::Point) {
            point = i;
            break;
        }
    }
    int intPlaceholders = 0, minInt = 0, maxDec = 0, minDec = 0, scale = 0;
    bool grouping = false, percent = false;
    size_t firstInt = point, lastInt = point;
    for (size_t i = 0; i < point; ++i) {
        if (isDigitItem(items[i])) {
            if (firstInt == point) firstInt = i;
            lastInt = i;
            ++intPlaceholders;
        }
    }
    for (size_t i = 0; i < point; ++i) {
        if (isDigitItem(items[i]) && items[i].kind == NumberItem::Zero) {
            minInt = 0;
            for (size_t k = i; k < point; ++k) minInt += isDigitItem(items[k]) ? 1 : 0;
            break;
        }
    }
    for (size_t i = 0; i < point; ++i) {
        if (items[i].kind != NumberItem::Comma || firstInt == point) continue;
        if (i > firstInt && i < lastInt) grouping = true;
    }
    // Commas straight after the last whole-number placeholder divide by 1000 each.
    if (lastInt != point) {
        for (size_t i = lastInt + 1; i < point && items[i].kind == NumberItem::Comma; ++i) ++scale;
    }
    for (size_t i = point + 1; i < items.size(); ++i) {
        if (isDigitItem(items[i])) {
            ++maxDec;
            if (items[i].kind == NumberItem::Zero) minDec = maxDec;
        }
    }
    for (const auto& it : items) percent = percent || it.kind == NumberItem::Percent;

    if (percent) v *= 100;
    for (int k = 0; k < scale; ++k) v /= 1000;
    std::string n = detail::roundedScaledDigits(detail::readDecimal(v), maxDec, false);
    roundedToZero = n == "0";
    if (n.size() < static_cast<size_t>(maxDec) + 1)
        n.insert(0, static_cast<size_t>(maxDec) + 1 - n.size(), '0');
    std::string whole = n.substr(0, n.size() - static_cast<size_t>(maxDec));
    std::string fraction = n.substr(n.size() - static_cast<size_t>(maxDec));
    if (whole == "0") whole.clear();
    if (whole.size() < static_cast<size_t>(minInt))
        whole.insert(0, static_cast<size_t>(minInt) - whole.size(), '0');
    while (fraction.size() > static_cast<size_t>(minDec) && fraction.back() == '0')
        fraction.pop_back();

    // Whole part, built right to left.
    std::string rev;
    size_t remaining = whole.size();  // digits of `whole` not yet placed
    auto placeDigit = [&](bool all) {
        do {
            if (remaining == 0) return;
            size_t fromRight = whole.size() - remaining;
            if (grouping && fromRight > 0 && fromRight % 3 == 0) rev.push_back(',');
            rev.push_back(whole[--remaining]);
        } while (all);
    };
    if (intPlaceholders == 0) placeDigit(true);
    for (size_t i = point; i-- > 0;) {
        const NumberItem& it = items[i];
        if (isDigitItem(it)) {
            placeDigit(i == firstInt);
        } else if (it.kind == NumberItem::Literal) {
            rev.append(it.text.rbegin(), it.text.rend());
        } else if (it.kind == NumberItem::Percent) {
            rev.push_back('%');
        } else if (it.kind == NumberItem::Comma && (firstInt == point || i < firstInt)) {
            rev.push_back(',');
        }
    }
    std::string out(rev.rbegin(), rev.rend());
    if (point < items.size()) out.push_back('.');
    size_t digit = 0;
    for (size_t i = point + 1; i < items.size(); ++i) {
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

std::string formatNumber(double x, std::string_view f) {
    if (!std::isfinite(x)) return NumberText(x);
    std::vector<std::string> sections = splitSections(f);
    bool showMinus = x < 0;
    std::string_view section = sections[0];
    if (x < 0 && sections.size() >= 2 && !sections[1].empty()) {
        section = sections[1];
        showMinus = false;
    } else if (x == 0 && sections.size() >= 3 && !sections[2].empty()) {
        section = sections[2];
    }
    bool roundedToZero = false;
    std::string text = formatMagnitude(std::fabs(x), numberItems(section), roundedToZero);
    // An amount that rounds to zero is shown without a sign.
    return showMinus && !roundedToZero ? "-" + text : text;
}

// ---- named formats -------------------------------------------------------

struct Named {
    const char* name;
    const char* pattern;  // nullptr where the code handles it
    bool date;
};

const Named kNamed[] = {
    {"General Date", nullptr, true},    {"Long Date", "d mmmm yyyy", true},
    {"Medium Date", "dd-mmm-yy", true}, {"Short Date", "dd/mm/yyyy", true},
    {"Long Time", "hh:nn:ss", true},    {"Medium Time", "hh:nn AM/PM", true},
    {"Short Time", "hh:nn", true},      {"General Number", nullptr, false},
    {"Fixed", "0.00", false},           {"Standard", "#,##0.00", false},
    {"Percent", "0.00%", false},        {"Yes/No", nullptr, false},
    {"True/False", nullptr, false},     {"On/Off", nullptr, false},
};

const Named* findNamed(std::string_view f) {
    for (const auto& n : kNamed) {
        if (EqualsIgnoreCase(f, n.name)) return &n;
    }
    return nullptr;
}

std::string formatNamed(const Named& n, double number, bool isDateValue) {
    std::string_view name = n.name;
    if (name == "General Date") return dateText(Date{number});
    if (name == "General Number") return NumberText(number);
    if (name == "Yes/No") return number != 0 ? "Yes" : "No";
    if (name == "True/False") return number != 0 ? "True" : "False";
    if (name == "On/Off") return number != 0 ? "On" : "Off";
    return n.date ? formatDate(Date{number}, n.pattern) : formatNumber(number, n.pattern);
}

}  // namespace

std::string Format(const Variant& value, std::string_view format) {
    if (value.isNull() || value.isEmpty()) return "";
    if (format.empty()) return value.toString();
    if (value.isObject()) throw VbError(kTypeMismatch);

    const Named* named = findNamed(format);
    const FormatKind kind = classify(format);
    const bool dateFormat = named ? named->date : (kind.dateTokens && !kind.placeholders);

    if (value.isString()) {
        const std::string& text = value.stringRef();
        double number;
        if (dateFormat) {
            auto d = parseDate(text);
            if (!d) return text;
            return named ? formatNamed(*named, d->serial, true) : formatDate(*d, format);
        }
        if (!TryParseNumberStrict(text, number) || !std::isfinite(number)) return text;
        return named ? formatNamed(*named, number, false) : formatNumber(number, format);
    }
    const double number = value.isDate() ? value.toDate().serial : value.toDouble();
    if (named) return formatNamed(*named, number, value.isDate());
    if (value.isDate() ? !kind.placeholders : dateFormat) return formatDate(Date{number}, format);
    return formatNumber(number, format);
}

}  // namespace tds::vb
