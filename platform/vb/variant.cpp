#include "platform/vb/variant.h"

#include <cmath>
#include <limits>

#include "platform/vb/date_parts.h"
#include "platform/vb/decimal_text.h"
#include "platform/vb/numeric.h"
#include "platform/vb/rounding.h"
#include "platform/vb/strings.h"

namespace tds::vb {

namespace {

// Merges several lambdas into one overload set for std::visit. The visits below have no catch-all,
// so a new alternative that no lambda accepts does not compile.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// CLng/CInt: the binary value itself rounded to a whole number, ties to even
// (1.015 * 100 is 101.49999999999999 and gives 101, 2.5 gives 2), then a range
// check. No decimal reading here: a 15-digit reading would turn 101.4999...
// into 101.5 and move the amount by one.
template <class Int>
Int roundToInteger(double v) {
    if (!std::isfinite(v)) throw VbError(kOverflow);
    const double r = std::nearbyint(v);  // the default rounding mode: to nearest, ties to even
    // The range is tested after rounding, and before the cast, which is undefined for a value out
    // of range. For a 16-bit result 32767.4 passes as 32767, while 32767.5 rounds to 32768 and
    // overflows.
    if (r < static_cast<double>(std::numeric_limits<Int>::min()) ||
        r > static_cast<double>(std::numeric_limits<Int>::max())) {
        throw VbError(kOverflow);
    }
    return static_cast<Int>(r);
}

// A Currency amount to a whole number, ties to even, exactly on its four decimals.
template <class Int>
Int roundCurrency(Currency c) {
    std::int64_t whole = c.scaled / 10000;
    const std::int64_t rest = c.scaled % 10000;  // same sign as scaled
    const std::int64_t half = rest < 0 ? -rest : rest;
    // A tie moves away from zero only when the whole part is odd. Scaled 25000 (2.5) stays 2,
    // 35000 (3.5) becomes 4 and -15000 (-1.5) becomes -2.
    if (half > 5000 || (half == 5000 && whole % 2 != 0)) whole += rest < 0 ? -1 : 1;
    if (whole < std::numeric_limits<Int>::min() || whole > std::numeric_limits<Int>::max())
        throw VbError(kOverflow);
    return static_cast<Int>(whole);
}

std::string boolText(bool b) {
    return b ? "True" : "False";
}

}  // namespace

Currency Currency::fromDouble(double v) {
    if (!std::isfinite(v)) throw VbError(kOverflow);
    double m = v * 10000.0;
    // The product can overflow even when v is finite, so it is tested again. The limit, as a
    // double, is 2^63.
    if (!std::isfinite(m) || std::fabs(m) > 9.2233720368547758e18) throw VbError(kOverflow);
    detail::DecimalReading reading = detail::readDecimal(m);
    std::string whole = detail::roundedScaledDigits(reading, 0, true);
    // At most 15 significant digits, so the value fits a double exactly enough.
    double r = detail::parseCanonical(whole);
    // The first test lets exactly 2^63 through and rounding may have changed the value, so the
    // limit is tested again, now with >=, before the cast.
    if (r >= 9.2233720368547758e18) throw VbError(kOverflow);
    auto scaled = static_cast<std::int64_t>(r);
    // The digits are handled as a magnitude; the sign is put back here.
    return Currency{reading.negative ? -scaled : scaled};
}

std::string CurrencyText(Currency c) {
    // The magnitude as an unsigned number: the smallest amount has no positive twin.
    const bool negative = c.scaled < 0;
    const std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(c.scaled) : static_cast<std::uint64_t>(c.scaled);
    std::string text = std::to_string(magnitude / 10000);
    std::string fraction = std::to_string(magnitude % 10000);
    // Left padding keeps the place value: scaled 50 has the fraction "50", padded to "0050" and
    // stripped to "005", giving "0.005". An amount without a fraction gets no point.
    fraction.insert(0, 4 - fraction.size(), '0');
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    if (!fraction.empty()) text += "." + fraction;
    return negative ? "-" + text : text;
}

// A value outside 32 bits is stored as a Double rather than raising an overflow: 2147483647 is a
// Long, 2147483648 a Double.
Variant::Variant(long i) {
    if (i >= std::numeric_limits<std::int32_t>::min() &&
        i <= std::numeric_limits<std::int32_t>::max())
        v_ = static_cast<std::int32_t>(i);
    else
        v_ = static_cast<double>(i);
}

// Same rule as for long; with both overloads, either type is an exact match on platforms where
// their widths differ.
Variant::Variant(long long i) {
    if (i >= std::numeric_limits<std::int32_t>::min() &&
        i <= std::numeric_limits<std::int32_t>::max())
        v_ = static_cast<std::int32_t>(i);
    else
        v_ = static_cast<double>(i);
}

VarType Variant::type() const {
    return std::visit(Overloaded{
                          [](std::monostate) { return VarType::Empty; },
                          [](Null) { return VarType::Null; },
                          [](bool) { return VarType::Boolean; },
                          [](std::int16_t) { return VarType::Integer; },
                          [](std::int32_t) { return VarType::Long; },
                          [](double) { return VarType::Double; },
                          [](Currency) { return VarType::Currency; },
                          [](Date) { return VarType::Date; },
                          [](const std::string&) { return VarType::String; },
                          [](const std::shared_ptr<Object>&) { return VarType::Object; },
                      },
                      v_);
}

// Booleans, dates and Empty do not count as numbers here, although arithmetic accepts them.
bool Variant::isNumber() const {
    return std::holds_alternative<std::int16_t>(v_) || std::holds_alternative<std::int32_t>(v_) ||
           std::holds_alternative<double>(v_) || std::holds_alternative<Currency>(v_);
}

// The common path for the numeric conversions and the operators. Empty is 0, True is -1 as in VB,
// and a date is its serial number; Null and objects raise different errors.
double Variant::toDouble() const {
    return std::visit(
        Overloaded{
            [](std::monostate) { return 0.0; },
            [](Null) -> double { throw VbError(kInvalidUseOfNull); },
            [](bool b) { return b ? -1.0 : 0.0; },
            [](std::int16_t i) { return static_cast<double>(i); },
            [](std::int32_t i) { return static_cast<double>(i); },
            [](double d) { return d; },
            [](Currency c) { return c.toDouble(); },
            [](Date d) { return d.serial; },
            [](const std::string& s) { return ParseNumberStrict(s); },
            [](const std::shared_ptr<Object>&) -> double { throw VbError(kTypeMismatch); },
        },
        v_);
}

std::int32_t Variant::toLong() const {
    if (auto* i = std::get_if<std::int32_t>(&v_)) return *i;
    if (auto* i = std::get_if<std::int16_t>(&v_)) return *i;
    if (auto* c = std::get_if<Currency>(&v_)) return roundCurrency<std::int32_t>(*c);
    return roundToInteger<std::int32_t>(toDouble());
}

// A stored Long has no shortcut here: it takes the double path, where the range check turns 40000
// into an overflow.
std::int16_t Variant::toInteger() const {
    if (auto* i = std::get_if<std::int16_t>(&v_)) return *i;
    if (auto* c = std::get_if<Currency>(&v_)) return roundCurrency<std::int16_t>(*c);
    return roundToInteger<std::int16_t>(toDouble());
}

bool Variant::toBool() const {
    if (auto* b = std::get_if<bool>(&v_)) return *b;
    // Text is tried as the words True and False, in any case and with outer blanks removed, before
    // it is read as a number. So "0" is False and "-1" True, and other text is a type mismatch.
    if (auto* s = std::get_if<std::string>(&v_)) {
        std::string t = Trim(*s);
        if (EqualsIgnoreCase(t, "True")) return true;
        if (EqualsIgnoreCase(t, "False")) return false;
        double v;
        if (!TryParseNumberStrict(t, v)) throw VbError(kTypeMismatch);
        return v != 0;
    }
    return toDouble() != 0;
}

std::string Variant::toString() const {
    return std::visit(
        Overloaded{
            [](std::monostate) { return std::string(); },
            [](Null) -> std::string { throw VbError(kInvalidUseOfNull); },
            [](bool b) { return boolText(b); },
            [](std::int16_t i) { return std::to_string(i); },
            [](std::int32_t i) { return std::to_string(i); },
            [](double d) { return NumberText(d); },
            [](Currency c) { return CurrencyText(c); },
            [](Date d) { return dateText(d); },
            [](const std::string& s) { return s; },
            [](const std::shared_ptr<Object>&) -> std::string { throw VbError(kTypeMismatch); },
        },
        v_);
}

Date Variant::toDate() const {
    if (auto* d = std::get_if<Date>(&v_)) return *d;
    if (isNull()) throw VbError(kInvalidUseOfNull);
    if (auto* s = std::get_if<std::string>(&v_)) {
        if (auto d = parseDate(*s)) return *d;
        throw VbError(kTypeMismatch);
    }
    double serial = toDouble();
    // Written as a negated "in range" so that a NaN, for which both comparisons are false, is
    // rejected too.
    if (!(serial >= detail::kMinSerial && serial <= detail::kMaxSerial)) throw VbError(kOverflow);
    return Date{serial};
}

// An existing amount is copied unchanged; passing it through a double could lose its last digits.
Currency Variant::toCurrency() const {
    if (auto* c = std::get_if<Currency>(&v_)) return *c;
    return Currency::fromDouble(toDouble());
}

std::shared_ptr<Object> Variant::toObject() const {
    if (auto* o = std::get_if<std::shared_ptr<Object>>(&v_)) return *o;
    throw VbError(kObjectRequired);
}

// The reference points into this Variant, so it must not be used after the Variant is changed or
// destroyed.
const std::string& Variant::stringRef() const {
    if (auto* s = std::get_if<std::string>(&v_)) return *s;
    throw VbError(kTypeMismatch);
}

// Compares the stored type first, then the value: an Integer 1 and a Long 1 are unequal here,
// though compare() gives 0 for them.
bool Variant::operator==(const Variant& other) const {
    return v_ == other.v_;
}

// Unlike toString, this also renders Null and objects, and marks types with a suffix: "5%" is an
// Integer, "5&" a Long.
std::string Variant::debugText() const {
    return std::visit(
        Overloaded{
            [](std::monostate) { return std::string("Empty"); },
            [](Null) { return std::string("Null"); },
            [](bool b) { return boolText(b); },
            [](std::int16_t i) { return std::to_string(i) + "%"; },
            [](std::int32_t i) { return std::to_string(i) + "&"; },
            [](double d) { return NumberText(d); },
            [](Currency c) { return CurrencyText(c) + "@"; },
            [](Date d) {
                // A serial outside the date range, or a NaN, is shown as a number instead of being
                // passed to dateText.
                if (!(d.serial >= detail::kMinSerial && d.serial <= detail::kMaxSerial))
                    return "#serial " + NumberText(d.serial) + "#";
                return "#" + dateText(d) + "#";
            },
            [](const std::string& s) { return "\"" + s + "\""; },
            [](const std::shared_ptr<Object>& o) {
                return o ? "Object " + o->typeName() : std::string("Nothing");
            },
        },
        v_);
}

namespace {

int sign(double a, double b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

}  // namespace

// The result is -1, 0 or 1, or no value when either side is Null. Two texts compare as texts, with
// Empty as "" against a text; a text against another type is read as a number or, beside a date,
// as a date if it is no number.
std::optional<int> compare(const Variant& a, const Variant& b, bool textCompare) {
    if (a.isNull() || b.isNull()) return std::nullopt;
    if (a.isObject() || b.isObject()) throw VbError(kTypeMismatch);
    if (a.isString() && b.isString()) return StrComp(a.stringRef(), b.stringRef(), textCompare);
    if (a.isEmpty() && b.isString()) return StrComp("", b.stringRef(), textCompare);
    if (a.isString() && b.isEmpty()) return StrComp(a.stringRef(), "", textCompare);
    if (a.isString() || b.isString()) {
        const Variant& text = a.isString() ? a : b;
        const Variant& other = a.isString() ? b : a;
        // The comparison below always runs from the other value to the text, so the sign is turned
        // when the text is a. For "10" against 9, sign(9, 10) is -1 and the result 1.
        const int flip = a.isString() ? -1 : 1;  // result is for other vs text
        double textValue;
        bool numeric = TryParseNumberStrict(text.stringRef(), textValue);
        if (other.isDate() && !numeric) {
            if (auto d = parseDate(text.stringRef())) {
                return flip * sign(other.toDate().serial, d->serial);
            }
        }
        if (!numeric) return flip * -1;  // the number is less than a text
        return flip * sign(other.toDouble(), textValue);
    }
    return sign(a.toDouble(), b.toDouble());
}

// A text is converted to a number here, not ranked above numbers as in compare().
std::optional<int> compareWithNumber(const Variant& a, double number) {
    if (a.isNull()) return std::nullopt;
    return sign(a.toDouble(), number);
}

namespace {

// The VB result type of arithmetic on two numeric operands (Booleans and Empty
// count as Integers): the most precise of Integer < Long < Double < Currency.
enum class Rank { Integer, Long, Double, Currency };

Rank rankOf(const Variant& v) {
    switch (v.type()) {
        case VarType::Long:
            return Rank::Long;
        case VarType::Double:
        case VarType::Date:
        case VarType::String:
            return Rank::Double;
        case VarType::Currency:
            return Rank::Currency;
        // Integer, Boolean and Empty land here; arithmetic() has turned away Null and objects
        // before ranking.
        default:
            return Rank::Integer;
    }
}

Variant typedResult(double r, Rank rank) {
    if (rank == Rank::Currency) return Currency::fromDouble(r);
    if (rank == Rank::Double) return r;
    if (std::isfinite(r) && r == std::trunc(r)) {
        // An Integer result that does not fit moves on to the Long test: 32767 + 1 becomes the
        // Long 32768. A Long result out of range falls through to the Double below.
        if (rank == Rank::Integer && r >= -32768 && r <= 32767) return static_cast<std::int16_t>(r);
        if (r >= -2147483648.0 && r <= 2147483647.0) return static_cast<std::int32_t>(r);
    }
    return r;  // VB widens a Variant that no longer fits
}

enum class Op { Add, Subtract, Multiply };

Variant arithmetic(const Variant& a, const Variant& b, Op op) {
    if (a.isNull() || b.isNull()) return null;
    if (a.isObject() || b.isObject()) throw VbError(kTypeMismatch);
    Rank rank = std::max(rankOf(a), rankOf(b));
    // Multiplication ranks Double above Currency (addition and subtraction keep
    // the Currency): Currency * Double is a Double.
    if (op == Op::Multiply && (rankOf(a) == Rank::Double || rankOf(b) == Rank::Double))
        rank = Rank::Double;
    double x = a.toDouble();
    double y = b.toDouble();
    double r = op == Op::Add ? x + y : (op == Op::Subtract ? x - y : x * y);
    // A date plus or minus a number remains a date, while the difference of two dates is a count
    // of days. A product with a date is an ordinary Double.
    if (op != Op::Multiply && (a.isDate() || b.isDate())) {
        if (op == Op::Subtract && a.isDate() && b.isDate()) return r;
        return Variant(Date{r});
    }
    return typedResult(r, rank);
}

}  // namespace

Variant Add(const Variant& a, const Variant& b) {
    if (a.isNull() || b.isNull()) return null;
    // Two texts are joined, not added: "1" + "2" is "12". A text with a number goes on to
    // arithmetic(), where it is converted.
    if (a.isString() && b.isString()) return a.stringRef() + b.stringRef();
    // Empty beside a text leaves the text unchanged; arithmetic() would try to read it as a
    // number.
    if (a.isEmpty() && b.isString()) return b;
    if (a.isString() && b.isEmpty()) return a;
    return arithmetic(a, b, Op::Add);
}

Variant Subtract(const Variant& a, const Variant& b) {
    return arithmetic(a, b, Op::Subtract);
}

Variant Multiply(const Variant& a, const Variant& b) {
    return arithmetic(a, b, Op::Multiply);
}

Variant Divide(const Variant& a, const Variant& b) {
    if (a.isNull() || b.isNull()) return null;
    if (a.isObject() || b.isObject()) throw VbError(kTypeMismatch);
    double y = b.toDouble();
    double x = a.toDouble();
    // 0/0 has no value at all: VB calls it an overflow; any other x/0 is a
    // division by zero.
    if (y == 0) throw VbError(x == 0 ? kOverflow : kDivisionByZero);
    // The quotient is a Double whatever the operand types, so the ranks of arithmetic() play no
    // part.
    return x / y;
}

Variant Concat(const Variant& a, const Variant& b) {
    // Null results only when both sides are Null; a single Null counts as an empty text. It is
    // replaced before toString, which would raise on it.
    if (a.isNull() && b.isNull()) return null;
    std::string left = a.isNull() ? std::string() : a.toString();
    std::string right = b.isNull() ? std::string() : b.toString();
    return left + right;
}

bool IsNumeric(const Variant& v) {
    if (v.isNumber() || v.isBoolean() || v.isEmpty()) return true;
    double d;
    if (v.isString()) return TryParseNumberStrict(v.stringRef(), d);
    return false;
}

// A plain number is no date here, even though toDate would accept one within the serial range.
bool IsDate(const Variant& v) {
    if (v.isDate()) return true;
    if (v.isString()) return parseDate(v.stringRef()).has_value();
    return false;
}

}  // namespace tds::vb
