#pragma once
// A VB Variant: the value type of database fields, settings and every routine
// that takes "a value that may be Null". Conversions follow VB and raise the VB
// run-time errors (13 type mismatch, 94 invalid use of Null, 6 overflow).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/vb/date.h"
#include "platform/vb/export.h"
#include "platform/vb/vb_error.h"

namespace tds::vb {

struct Null {
    bool operator==(const Null&) const = default;
};
inline constexpr Null null{};

// Currency: a fixed-point amount with four decimals (value * 10000).
struct KESTRUM_EXPORT Currency {
    std::int64_t scaled = 0;
    static Currency fromDouble(double v);  // rounds half to even at 4 decimals; 6 on overflow
    double toDouble() const { return static_cast<double>(scaled) / 10000.0; }
    auto operator<=>(const Currency&) const = default;
};

// CStr of a Currency: every digit of the amount, up to its four decimals, no
// trailing zeros ("123456789012.3456", "12.5", "-0.0001", "0").
KESTRUM_EXPORT std::string CurrencyText(Currency c);

// Base of every object a Variant can refer to (a control, a collection item).
class KESTRUM_EXPORT Object {
  public:
    virtual ~Object() = default;
    virtual std::string typeName() const = 0;  // VB TypeName, e.g. "Label"
};

enum class VarType : int {
    Empty = 0,
    Null = 1,
    Integer = 2,
    Long = 3,
    Double = 5,
    Currency = 6,
    Date = 7,
    String = 8,
    Object = 9,
    Boolean = 11
};

class KESTRUM_EXPORT Variant {
  public:
    Variant() = default;  // Empty
    Variant(Null) : v_(Null{}) {}
    Variant(bool b) : v_(b) {}
    Variant(std::int16_t i) : v_(i) {}                    // Integer
    Variant(int i) : v_(static_cast<std::int32_t>(i)) {}  // Long
    Variant(long i);                                      // Long when it fits, else Double
    Variant(long long i);                                 // Long when it fits, else Double
    Variant(double d) : v_(d) {}
    Variant(Currency c) : v_(c) {}
    Variant(Date d) : v_(d) {}
    Variant(const char* s) : v_(std::string(s)) {}
    Variant(std::string s) : v_(std::move(s)) {}
    Variant(std::string_view s) : v_(std::string(s)) {}
    Variant(std::shared_ptr<Object> o) : v_(std::move(o)) {}  // Object (Nothing when null)

    VarType type() const;
    bool isEmpty() const { return v_.index() == 0; }
    bool isNull() const { return std::holds_alternative<Null>(v_); }
    bool isString() const { return std::holds_alternative<std::string>(v_); }
    bool isBoolean() const { return std::holds_alternative<bool>(v_); }
    bool isDate() const { return std::holds_alternative<Date>(v_); }
    bool isObject() const { return std::holds_alternative<std::shared_ptr<Object>>(v_); }
    // Integer, Long, Double, Currency (not Boolean, Date, String).
    bool isNumber() const;

    // VB conversions.
    double toDouble() const;  // CDbl
    // CLng/CInt: the binary value rounded to a whole number, ties to even
    // (2.5 -> 2, 3.5 -> 4, 1.015 * 100 -> 101); out of range: error 6.
    std::int32_t toLong() const;
    std::int16_t toInteger() const;
    bool toBool() const;                       // CBool
    std::string toString() const;              // CStr: Empty -> "", Null -> error 94
    Date toDate() const;                       // CDate
    Currency toCurrency() const;               // CCur
    std::shared_ptr<Object> toObject() const;  // error 424 when not an object

    // Direct access for code that has checked the type; wrong type -> error 13.
    const std::string& stringRef() const;

    // Structural equality (same type, same value): for tests and containers,
    // not VB's "=" (see compare()).
    bool operator==(const Variant& other) const;

#ifdef TDS_COMPONENT_BUILD
    // A readable form for test messages: Empty, Null, "text", 12.5, #dd/MM/yyyy#...
    KESTRUM_INTERNAL std::string debugText() const;
#endif

  private:
    std::variant<std::monostate, Null, bool, std::int16_t, std::int32_t, double, Currency, Date,
                 std::string, std::shared_ptr<Object>>
        v_;
};

// VB's comparison operators on two Variants. Empty nothing when either side is
// Null (the comparison is Null). Numbers compare as numbers; two texts compare
// as texts (binary, or ignoring letter case with textCompare); a number and a
// text: the text is read as a number when it is one, otherwise the number is
// less. Empty counts as 0 against a number and "" against a text. Booleans
// count -1/0, dates by serial.
KESTRUM_EXPORT std::optional<int> compare(const Variant& a, const Variant& b,
                                          bool textCompare = false);
// A Variant compared with a numeric literal (as in "If v < 0"): a text is
// converted with CDbl (error 13 when it is not numeric); Null gives nothing.
KESTRUM_EXPORT std::optional<int> compareWithNumber(const Variant& a, double number);

// VB operators. Null in gives Null out (except Concat, where Null counts as "").
KESTRUM_EXPORT Variant Add(const Variant& a, const Variant& b);  // "+": two texts concatenate
KESTRUM_EXPORT Variant Subtract(const Variant& a, const Variant& b);
// Currency * Double is a Double.
KESTRUM_EXPORT Variant Multiply(const Variant& a, const Variant& b);
// Always a Double; x/0 raises error 11 (division by zero), 0/0 error 6 (overflow),
// Empty counting 0.
KESTRUM_EXPORT Variant Divide(const Variant& a, const Variant& b);
KESTRUM_EXPORT Variant Concat(const Variant& a, const Variant& b);  // "&"

// VB IsNumeric: numbers, Booleans, Empty and texts that CDbl accepts.
KESTRUM_EXPORT bool IsNumeric(const Variant& v);
// VB IsDate: dates and texts that parseDate accepts.
KESTRUM_EXPORT bool IsDate(const Variant& v);

}  // namespace tds::vb
