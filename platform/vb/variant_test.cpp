/*
 * Exercises the Variant value type through its public interface: construction, conversion,
 * comparison, VB operators and predicates. Most tests build Variants straight from C++ literals,
 * so the implicit constructors choose the VB type, then check the result with structural equality,
 * which makes a wrong result type fail as surely as a wrong value. Error cases wrap the call in a
 * lambda and compare the raised error number. Larger groups run from tables whose rows are named
 * in the failure message, some through debugText, which is declared only when TDS_COMPONENT_BUILD
 * is defined, so these tests need that macro. No state is shared between tests.
 */
#include "platform/vb/variant.h"
#include "testing/vb_error_number.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>

namespace tds::vb {
namespace {

using tds::testing::vbErrorNumber;

// The smallest concrete Object, needed because typeName is pure virtual; its name also shows up in
// debugText as "Object Label".
class Label : public Object {
  public:
    std::string typeName() const override { return "Label"; }
};

// Covers both constructors: the number alone looks up the standard text, while a given text
// replaces it. 31999 has no entry of its own and so gets the general description.
TEST(VbError, CarriesNumberAndStandardDescription) {
    VbError e(kTypeMismatch);
    EXPECT_EQ(e.number(), 13);
    EXPECT_EQ(e.description(), "Type mismatch");
    EXPECT_STREQ(e.what(), "Type mismatch");
    EXPECT_EQ(VbError(kKeyAlreadyAssociated).description(),
              "This key is already associated with an element of this collection");
    EXPECT_EQ(standardErrorDescription(31999), "Application-defined or object-defined error");
    EXPECT_EQ(VbError(1001, "Custom").description(), "Custom");
}

TEST(Variant, TypesOfConstructedValues) {
    EXPECT_EQ(Variant().type(), VarType::Empty);
    EXPECT_EQ(Variant(null).type(), VarType::Null);
    EXPECT_EQ(Variant(std::int16_t{3}).type(), VarType::Integer);
    EXPECT_EQ(Variant(3).type(), VarType::Long);
    // 3000000000 is above 2147483647, the largest Long, so the value is kept as a Double instead
    // of raising an overflow; -5L below fits and stays a Long.
    EXPECT_EQ(Variant(3000000000LL).type(), VarType::Double);
    EXPECT_EQ(Variant(-5L).type(), VarType::Long);
    EXPECT_EQ(Variant(1.5).type(), VarType::Double);
    EXPECT_EQ(Variant(Currency{15000}).type(), VarType::Currency);
    EXPECT_EQ(Variant(Date{1}).type(), VarType::Date);
    EXPECT_EQ(Variant("x").type(), VarType::String);
    EXPECT_EQ(Variant(true).type(), VarType::Boolean);
    // A null pointer is still of type Object (VB's Nothing), distinct from both Empty and Null.
    EXPECT_EQ(Variant(std::shared_ptr<Object>()).type(), VarType::Object);
    EXPECT_TRUE(Variant(Currency{1}).isNumber());
    // Booleans and numeric texts convert to numbers but are not numbers by type; IsNumeric, tested
    // below, accepts both.
    EXPECT_FALSE(Variant(true).isNumber());
    EXPECT_FALSE(Variant("1").isNumber());
}

TEST(Variant, ConversionErrors) {
    // The conversion is held as a callable so that it runs inside the check; called while the
    // table is being built, it would throw before any row was compared.
    struct Case {
        const char* what;
        std::function<void()> convert;
        int error;
    };
    // Range is judged after rounding: 32767.5 is a tie that goes to the even 32768, one past the
    // largest Integer, and 2147483647.5 goes to 2147483648 in the same way. Currency rows hold
    // scaled amounts, so 400000000 stands for 40000, too large for an Integer though it would fit
    // a Long.
    const Case cases[] = {
        {"CDbl(\"abc\")", [] { Variant("abc").toDouble(); }, kTypeMismatch},
        {"CDbl(Null)", [] { Variant(null).toDouble(); }, kInvalidUseOfNull},
        {"CStr(Null)", [] { Variant(null).toString(); }, kInvalidUseOfNull},
        {"CLng(Null)", [] { Variant(null).toLong(); }, kInvalidUseOfNull},
        {"CInt(40000)", [] { Variant(40000).toInteger(); }, kOverflow},
        {"CInt(32767.5)", [] { Variant(32767.5).toInteger(); }, kOverflow},
        {"CLng(3e9)", [] { Variant(3e9).toLong(); }, kOverflow},
        {"CLng(2147483647.5)", [] { Variant(2147483647.5).toLong(); }, kOverflow},
        {"CLng(-2147483649)", [] { Variant(-2147483649.0).toLong(); }, kOverflow},
        {"CInt(-32769)", [] { Variant(-32769).toInteger(); }, kOverflow},
        {"CLng(largest Currency)", [] { Variant(Currency{INT64_MAX}).toLong(); }, kOverflow},
        {"CInt(40000 as Currency)", [] { Variant(Currency{400000000}).toInteger(); }, kOverflow},
        {"CLng(infinity)", [] { Variant(HUGE_VAL).toLong(); }, kOverflow},
        {"CBool(\"maybe\")", [] { Variant("maybe").toBool(); }, kTypeMismatch},
        {"CDate(\"abc\")", [] { Variant("abc").toDate(); }, kTypeMismatch},
        {"CDate(1e9)", [] { Variant(1e9).toDate(); }, kOverflow},
        {"CCur(1e30)", [] { Variant(1e30).toCurrency(); }, kOverflow},
        {"object of a number", [] { Variant(1).toObject(); }, kObjectRequired},
        {"stringRef of a number", [] { Variant(1).stringRef(); }, kTypeMismatch},
        {"CDbl(object)", [] { Variant(std::make_shared<Label>()).toDouble(); }, kTypeMismatch},
    };
    for (const auto& c : cases) EXPECT_EQ(vbErrorNumber(c.convert), c.error) << c.what;
}

// CLng and CInt round the binary value itself, ties to even: a value just
// below a half (1.015 * 100 is 101.49999999999999) rounds down, one just above
// rounds up, and only an exact half goes to the even neighbour.
TEST(Variant, WholeNumbersRoundTheBinaryValueHalfToEven) {
    // The value is a Variant, so each row's literal also fixes the source type: Double, Currency,
    // String, Boolean or Empty.
    struct Case {
        Variant value;
        int expected;
    };
    // Currency rows give the amount times 10000: 25000 is exactly 2.5 and goes to the even 2,
    // 25001 is 2.5001 and goes up to 3, and -24999 is -2.4999 and goes to -2.
    const Case cases[] = {
        {2.5, 2},
        {3.5, 4},
        {-2.5, -2},
        {-3.5, -4},
        {2.4999, 2},
        {0.5, 0},
        {1.5, 2},
        {1.015 * 100, 101},
        {1.4999999999999998, 1},
        {2.5000000000000004, 3},
        {-2.5000000000000004, -3},
        {100.49999999999999, 100},
        {0.1 * 3 * 10, 3},  // 3.0000000000000004
        {Currency{25000}, 2},
        {Currency{35000}, 4},
        {Currency{-25000}, -2},
        {Currency{25001}, 3},
        {Currency{-24999}, -2},
        {"2.5", 2},
        {"1.015e2", 102},  // a text is read as written: exactly 101.5
        {true, -1},
        {Variant(), 0},
    };
    // Every row goes through both conversions, so an expected value added here must fit an
    // Integer, -32768 to 32767; the limits of Long are checked separately below.
    for (const auto& c : cases) {
        EXPECT_EQ(c.value.toLong(), c.expected) << c.value.debugText();
        EXPECT_EQ(c.value.toInteger(), c.expected) << c.value.debugText();
    }
    EXPECT_EQ(Variant(-2147483648.5).toLong(), -2147483648);  // rounds to the even end of the range
    EXPECT_EQ(Variant(2147483647.4).toLong(), 2147483647);
    EXPECT_EQ(Variant("2.5").toLong(), 2);
    EXPECT_EQ(Variant(true).toInteger(), -1);
    // Rounding comes before the range check: -32768.4 lies below the smallest Integer, yet rounds
    // to it and is accepted.
    EXPECT_EQ(Variant(-32768.4).toInteger(), -32768);
}

TEST(Variant, TextForms) {
    EXPECT_EQ(Variant(true).toString(), "True");
    EXPECT_EQ(Variant(false).toString(), "False");
    // Serial 42095 is 1 April 2015, and the text puts the day first; the date tests below rely on
    // the same serial.
    EXPECT_EQ(Variant(Date{42095}).toString(), "01/04/2015");
    // The binary sum is 0.30000000000000004; the text must drop that last-digit noise, unlike the
    // whole-number conversions, which keep it.
    EXPECT_EQ(Variant(0.1 + 0.2).toString(), "0.3");
    EXPECT_EQ(Variant(Currency::fromDouble(12.5)).toString(), "12.5");
    // A Currency shows every digit up to its four decimals, beyond 15 digits.
    EXPECT_EQ(Variant(Currency{1234567890123456}).toString(), "123456789012.3456");
    EXPECT_EQ(Variant(Currency{-1}).toString(), "-0.0001");
    EXPECT_EQ(Variant(Currency{0}).toString(), "0");
    // The smallest 64-bit value has no positive counterpart in the same type, so code that simply
    // negates the amount before printing its digits would overflow here.
    EXPECT_EQ(Variant(Currency{INT64_MIN}).toString(), "-922337203685477.5808");
    EXPECT_EQ(Concat(Currency{1234567890123456}, ""), Variant("123456789012.3456"));
    EXPECT_EQ(Variant(std::int16_t{-7}).toString(), "-7");
    EXPECT_EQ(Variant().toString(), "");
}

// Covers conversions that succeed: texts may carry a thousands comma, surrounding spaces or either
// letter case, and a numeric text such as "-1" becomes a Boolean by being non-zero.
TEST(Variant, OtherConversions) {
    EXPECT_EQ(Variant().toDouble(), 0);
    EXPECT_EQ(Variant("1,500.5").toDouble(), 1500.5);
    EXPECT_TRUE(Variant(" true ").toBool());
    EXPECT_FALSE(Variant("FALSE").toBool());
    EXPECT_TRUE(Variant("-1").toBool());
    EXPECT_FALSE(Variant(0.0).toBool());
    EXPECT_EQ(Variant("01/Apr/2015").toDate(), Date{42095});
    EXPECT_EQ(Variant(42095).toDate(), Date{42095});
    // 1.23456 scales to 12345.6 and is rounded to 12346, not cut off.
    EXPECT_EQ(Variant(1.23456).toCurrency().scaled, 12346);
    EXPECT_EQ(Currency::fromDouble(0.00005).scaled, 0);  // half to even
    EXPECT_EQ(Currency::fromDouble(0.00015).scaled, 2);
    // -10000.5 is a tie between -10001 and -10000, and the even one wins, so negative amounts do
    // not round away from zero.
    EXPECT_EQ(Currency::fromDouble(-1.00005).scaled, -10000);
    auto label = std::make_shared<Label>();
    EXPECT_EQ(Variant(label).toObject(), label);
    EXPECT_EQ(Variant(label).debugText(), "Object Label");
}

// Equality here includes the type: Long 1 differs from Double 1.0, although compare treats the two
// as equal numbers. Null equals Null, where compare would give no result.
TEST(Variant, StructuralEquality) {
    EXPECT_EQ(Variant(1), Variant(1));
    EXPECT_NE(Variant(1), Variant(1.0));
    EXPECT_NE(Variant(1), Variant("1"));
    EXPECT_EQ(Variant(null), Variant(null));
    EXPECT_NE(Variant(), Variant(null));
    EXPECT_EQ(Variant("a"), Variant(std::string("a")));
}

// An expected value of nullopt means the comparison itself is Null, which is different from 0,
// meaning equal.
TEST(Compare, FollowsVbRules) {
    struct Case {
        Variant a;
        Variant b;
        bool textCompare;
        std::optional<int> expected;
    };
    // "10" sorts before "9" as text because its first character is lower. "a" against "B" needs
    // textCompare to give -1, since in binary order lower-case letters follow upper-case ones. The
    // text "02/04/2015" is read as 2 April, serial 42096, so the date 42095 is less.
    const Case cases[] = {
        {null, 1, false, std::nullopt},
        {"x", null, false, std::nullopt},
        {"10", 9, false, 1},  // numeric text against a number compares as numbers
        {9, "10", false, -1},
        {"10", "9", false, -1},  // two texts compare as texts
        {5, "abc", false, -1},   // a number is less than a non-numeric text
        {"abc", 5, false, 1},
        {"abc", "ABC", false, 1},
        {"abc", "ABC", true, 0},
        {"a", "B", true, -1},
        {Variant(), 0, false, 0},
        {Variant(), "", false, 0},
        {Variant(), "a", false, -1},
        {true, -1, false, 0},
        {Date{42095}, 42095, false, 0},
        {Date{42095}, "02/04/2015", false, -1},
        {2.5, Currency{25000}, false, 0},
        {"1,000", 999, false, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(compare(c.a, c.b, c.textCompare), c.expected)
            << c.a.debugText() << " vs " << c.b.debugText();
    }
}

TEST(Compare, WithNumber) {
    EXPECT_EQ(compareWithNumber(Variant("-5"), 0), -1);
    EXPECT_EQ(compareWithNumber(Variant(null), 0), std::nullopt);
    EXPECT_EQ(compareWithNumber(Variant(), 0), 0);
    EXPECT_EQ(compareWithNumber(Variant(0.01), 0), 1);
    // Here a non-numeric text is an error, whereas compare ranks it above the number without
    // raising anything.
    EXPECT_EQ(vbErrorNumber([] { compareWithNumber(Variant("abc"), 0); }), kTypeMismatch);
}

TEST(Operators, NullPropagatesExceptInConcat) {
    EXPECT_TRUE(Add(null, 1).isNull());
    EXPECT_TRUE(Subtract(1, null).isNull());
    EXPECT_TRUE(Multiply(null, null).isNull());
    // Null is looked at before the divisor, so this gives Null and not a division by zero.
    EXPECT_TRUE(Divide(null, 0).isNull());
    EXPECT_EQ(Concat(null, "a"), Variant("a"));
    EXPECT_EQ(Concat("a", null), Variant("a"));
    // One Null counts as an empty text, but two Nulls still give Null.
    EXPECT_TRUE(Concat(null, null).isNull());
    EXPECT_EQ(Concat(1.5, true), Variant("1.5True"));
    EXPECT_EQ(Concat(Variant(), 3), Variant("3"));
}

// Expected values check the result type as well: a numeric text plus a Long gives a Double, and
// the difference of two dates is a Double count of days.
TEST(Operators, Arithmetic) {
    EXPECT_EQ(Add("a", "b"), Variant("ab"));
    EXPECT_EQ(Add("1", 2), Variant(3.0));
    EXPECT_EQ(Add(1, 2), Variant(3));
    // 60000 exceeds the Integer limit of 32767, so the sum widens to Long; the next line widens
    // from Long to Double in the same way.
    EXPECT_EQ(Add(std::int16_t{30000}, std::int16_t{30000}), Variant(60000));
    EXPECT_EQ(Add(2147483647, 1), Variant(2147483648.0));
    EXPECT_EQ(Add(Variant(), "x"), Variant("x"));
    EXPECT_EQ(Add(Date{42095}, 1), Variant(Date{42096}));
    EXPECT_EQ(Subtract(Date{42096}, Date{42095}), Variant(1.0));
    // 15000 is the amount 1.5, so doubling it gives 3, stored as 30000: the scale must be applied
    // once, not multiplied in again.
    EXPECT_EQ(Multiply(Currency{15000}, 2), Variant(Currency{30000}));
    EXPECT_EQ(Divide(7, 2), Variant(3.5));
    EXPECT_EQ(vbErrorNumber([] { Add("a", 1); }), kTypeMismatch);
}

// Multiplication ranks Double above Currency; addition and subtraction rank
// Currency above Double.
TEST(Operators, CurrencyWithDouble) {
    // Unlike the error tables, this one holds finished results, so an operator that throws fails
    // the whole test while the table is being built.
    struct Case {
        const char* what;
        Variant result;
        Variant expected;
    };
    // 1.5 times 0.5 must be Double 0.75; Currency{7500} is the same amount but would fail on type.
    // A numeric text acts as a Double, so it too turns the product into a Double, while a Long
    // leaves it Currency.
    const Case cases[] = {
        {"Currency * Double", Multiply(Currency{15000}, 0.5), Variant(0.75)},
        {"Double * Currency", Multiply(0.5, Currency{15000}), Variant(0.75)},
        {"Currency * numeric text", Multiply(Currency{15000}, "2"), Variant(3.0)},
        {"Currency * Long", Multiply(Currency{15000}, 3), Variant(Currency{45000})},
        {"Currency + Double", Add(Currency{15000}, 0.25), Variant(Currency{17500})},
        {"Double - Currency", Subtract(2.0, Currency{5000}), Variant(Currency{15000})},
        {"Currency / Long", Divide(Currency{15000}, 2), Variant(0.75)},
    };
    for (const auto& c : cases) EXPECT_EQ(c.result, c.expected) << c.what;
}

// x/0 is a division by zero; 0/0 (Empty counting 0) is an overflow.
TEST(Operators, DivisionByZero) {
    struct Case {
        Variant a;
        Variant b;
        int error;
    };
    // The dividend decides the error once the divisor is zero, and both sides are converted first:
    // "0", False and Empty all count as a zero dividend and give overflow, while "3" gives
    // division by zero.
    const Case cases[] = {
        {1, 0, kDivisionByZero},
        {-2.5, 0.0, kDivisionByZero},
        {"3", Variant(), kDivisionByZero},
        {0, 0, kOverflow},
        {Variant(), Variant(), kOverflow},
        {0.0, Variant(), kOverflow},
        {"0", 0, kOverflow},
        {false, Currency{0}, kOverflow},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vbErrorNumber([&] { Divide(c.a, c.b); }), c.error)
            << c.a.debugText() << " / " << c.b.debugText();
    }
    EXPECT_TRUE(Divide(null, 0).isNull());
    EXPECT_TRUE(Divide(0, null).isNull());
}

// The predicates are narrower than the conversions: a Date is not numeric, and the number 42095 is
// not a date although toDate accepts it. "31/02/2015" has the right shape but names no real day,
// so it is refused.
TEST(Predicates, IsNumericAndIsDate) {
    EXPECT_TRUE(IsNumeric(Variant(" 1,500.5 ")));
    EXPECT_TRUE(IsNumeric(Variant()));
    EXPECT_TRUE(IsNumeric(Variant(true)));
    EXPECT_FALSE(IsNumeric(Variant(null)));
    EXPECT_FALSE(IsNumeric(Variant("12a")));
    EXPECT_FALSE(IsNumeric(Variant(Date{1})));
    EXPECT_TRUE(IsDate(Variant("01-Apr-2015")));
    EXPECT_TRUE(IsDate(Variant(Date{1})));
    EXPECT_FALSE(IsDate(Variant("31/02/2015")));
    EXPECT_FALSE(IsDate(Variant(42095)));
}

}  // namespace
}  // namespace tds::vb
