/*
 * Checks the value helpers mostly through tables of cases, each pairing an input with the exact
 * result. Helpers that trap their errors run against a recorder of message boxes, so a test can
 * tell a real result from the Empty that follows a shown error. The StoredAmount tests use the
 * fixture's databases and try refused values both outside and inside a watched run, since the same
 * value throws in one and is noted in the other. RoundOff is checked for what it returns and for
 * what it leaves in the caller's variable.
 */
#include "core/value_helpers.h"

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/message_recorder_test.h"
#include "core/run_watch.h"
#include "platform/db/database.h"
#include "platform/os/temp_files.h"
#include "testing/context_fixture.h"

namespace tds {
namespace {

using vb::Variant;

TEST(NZ, DefaultsForNullAndEmpty) {
    auto ui = testing_support::recordMessages();
    struct Case {
        Variant value, defaultValue, expected;
    };
    // The defaults are chosen so that a wrong branch shows. Null with "" must give "" and not
    // Null, and Empty must become "x" beside a text default yet stay Empty beside 0.
    const Case cases[] = {
        {vb::null, "", ""},         // Null with a text default
        {"", "x", "x"},             // the empty text with a text default
        {Variant(), "x", "x"},      // Empty compares equal to ""
        {0, "", 0},                 // 0 is not the empty text
        {vb::null, 0, 0},           // Null with a numeric default
        {Variant(), 0, Variant()},  // Empty stays Empty with a numeric default
        {"abc", "x", "abc"},        //
        {12.5, 0, 12.5},            // nothing converted
        {"12", 0, "12"},            //
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NZ(c.value, c.defaultValue), c.expected)
            << c.value.debugText() << " / " << c.defaultValue.debugText();
    }
    // A trapped error also returns Empty, which would look right in the case that expects Empty.
    // No recorded message proves that none was trapped.
    EXPECT_TRUE(ui->msgBoxes().empty());
}

TEST(NZText, StoredValuesAsText) {
    EXPECT_EQ(NZText(vb::null), "");
    EXPECT_EQ(NZText(Variant()), "");
    EXPECT_EQ(NZText("E0001"), "E0001");
    // The text has a decimal point and no grouping or trailing zeros.
    EXPECT_EQ(NZText(1500.5), "1500.5");
    // Day number 42170 is 15 June 2015; a day above 12 makes the day-first order plain.
    EXPECT_EQ(NZText(Variant(vb::Date{42170})), "15/06/2015");
}

// Every table's amount is read by this one rule, so a number kept as text
// reads the same in the challans, the projection and the return.
TEST(NZAmount, OneReadingOfAStoredAmount) {
    struct Case {
        Variant value;
        double expected;
    };
    // The Currency case holds ten-thousandths: 15000050 / 10000 is 1500.005. The case of 0.1 + 0.2
    // would fail if a double were read through its text, 0.3.
    const Case cases[] = {
        {vb::null, 0},
        {Variant(), 0},
        {"1500", 1500},
        {" 1500.75", 1500.75},
        {"12.5x", 12.5},
        {"1,500", 1500},  // a number as a person writes it is read whole
        {"1,50,000.50", 150000.5},
        {"1,500x", 1},  // any other text by its leading number
        {"abc", 0},
        {"", 0},
        {1500.25, 1500.25},
        {0.1 + 0.2, 0.1 + 0.2},  // a stored double is not rounded through text
        {Variant(std::int32_t{-42}), -42},
        {Variant(vb::Currency{15000050}), 1500.005},
    };
    // The message gives the index from 0, so "case 2" is the text "1500".
    for (std::size_t k = 0; k < std::size(cases); ++k)
        EXPECT_EQ(NZAmount(cases[k].value), cases[k].expected) << "case " << k;
}

// An amount of the host's tables is read whole or not at all: a text that is
// a number as a person writes it counts that number, any other text is named
// with its table, database and column, inside a run as a failure of the run
// at its place, outside one as error 13.
class StoredAmountTest : public testing::ContextTest {};

TEST_F(StoredAmountTest, ReadWholeOrNamed) {
    // The refused groupings each break one rule. "29,28" and "12,345,67" end in two digits, and
    // "1,5000" and "1,50,0000" in four. "123,45,678" has three digits before a group of two, where
    // at most two may stand. ",500" and "500," have an empty group at one end. "1e3", "1 500" and
    // "250/-" stop at a character that is no part of a number, and "-" has no digit at all.
    const struct {
        Variant value;
        std::optional<double> amount;  // nothing: not an amount
    } cases[] = {
        {vb::null, 0},
        {Variant(), 0},
        {1500.25, 1500.25},
        {Variant(std::int32_t{-42}), -42},
        {"29280", 29280},
        {"29,280", 29280},
        {" 1,50,000 ", 150000},
        {"12,34,567.50", 1234567.5},
        {"1,500,000", 1500000},
        {"-1,500.50", -1500.5},
        {"+.5", 0.5},
        {"", 0},
        {"   ", 0},
        {"Rs 29280", std::nullopt},
        {"29,28", std::nullopt},
        {"1,5000", std::nullopt},
        {"1,50,0000", std::nullopt},
        {"12,345,67", std::nullopt},
        {"123,45,678", std::nullopt},
        {",500", std::nullopt},
        {"500,", std::nullopt},
        {"12.5x", std::nullopt},
        {"250/-", std::nullopt},
        {"1e3", std::nullopt},
        {"1 500", std::nullopt},
        {"abc", std::nullopt},
        {"-", std::nullopt},
    };
    for (const auto& c : cases) {
        // Names the value in each failure below, since the assertions in this loop share their
        // lines.
        SCOPED_TRACE(NZText(c.value));
        if (c.amount) {
            // No watch exists here, so a refused amount would throw and end the test instead of
            // passing as 0.
            EXPECT_EQ(StoredAmount(c.value, *dbs.temp, "PayDetails201506", "101"), *c.amount);
            continue;
        }
        try {
            StoredAmount(c.value, *dbs.temp, "PayDetails201506", "101");
            // Records the failure without leaving the test, so the half inside a run is still
            // checked for this value.
            ADD_FAILURE() << "read as an amount";
        } catch (const vb::VbError& e) {
            EXPECT_EQ(e.number(), vb::kTypeMismatch);
            EXPECT_EQ(e.description(),
                      "The table PayDetails201506 of the Temp DB: the column "
                      "[101] holds the text \"" +
                          c.value.toString() +
                          "\", which is not an amount as one is written "
                          "(digits, grouped by commas or not).");
        }
        // Made after the half outside a run, because while a watch lives the value is noted and
        // not thrown. Being local to the loop body, it starts each case with no failures.
        const RunWatch watch;
        {
            // The place gives the failure its employee and month. It has ended by the time the
            // failures are read, so the note must have taken them when it was made.
            const RunPlace place("E0004", 201506);
            EXPECT_EQ(StoredAmount(c.value, *dbs.temp, "PayDetails201506", "101"), 0);
        }
        // Comparing the whole list also proves that one bad value leaves exactly one line.
        EXPECT_EQ(runFailureLines(watch.failures()),
                  std::vector<std::string>{
                      "Reading the table PayDetails201506 of the Temp DB failed for E0004 in June "
                      "2015: the column [101] holds the text \"" +
                      c.value.toString() +
                      "\", which is not an amount as one is written (digits, grouped by commas "
                      "or not)."});
    }
}

// A row named by its reader (a table without an employee column, or one read
// once for the whole run) is named as the reader says, in a run in place of
// the run's own place, and outside a run in the error.
TEST_F(StoredAmountTest, ARowNamedIsNamedAsItsReaderSaysIt) {
    // The first row names an employee and a month. The second has neither, so both of its messages
    // must go without a place.
    const struct {
        AmountRow row;
        const char* inRun;
        const char* outside;
    } cases[] = {
        {{"E7", 201506, "the loan L1"},
         "Reading the table LoanRecovered of the Temp DB failed for E7 in June 2015: the column "
         "[Amount] of the loan L1 holds the text \"5000/-\"",
         "The table LoanRecovered of the Temp DB, for E7 in June 2015: the column [Amount] of the "
         "loan L1 holds the text \"5000/-\""},
        {{"", 0, "the setting of pay head 102"},
         "Reading the table LoanRecovered of the Temp DB failed: the column [Amount] of the "
         "setting of pay head 102 holds the text \"5000/-\"",
         "The table LoanRecovered of the Temp DB: the column [Amount] of the setting of pay head "
         "102 holds the text \"5000/-\""},
    };
    // The ending is the same inside and outside a run; what differs is how the table and the place
    // are introduced.
    const std::string why =
        ", which is not an amount as one is written (digits, grouped by commas or not).";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inRun);
        {
            // The inner block ends the watch, so the same call further down throws instead of
            // being noted.
            const RunWatch watch;
            // This place differs from both rows on purpose. E0004 must not appear in the message,
            // not even for the row without an employee, which shows that a given row replaces the
            // run's place entirely.
            const RunPlace place("E0004", 201504);
            EXPECT_EQ(StoredAmount("5000/-", *dbs.temp, "LoanRecovered", "Amount", c.row), 0);
            EXPECT_EQ(runFailureLines(watch.failures()), std::vector<std::string>{c.inRun + why});
        }
        try {
            StoredAmount("5000/-", *dbs.temp, "LoanRecovered", "Amount", c.row);
            ADD_FAILURE() << "read as an amount";
        } catch (const vb::VbError& e) {
            EXPECT_EQ(e.number(), vb::kTypeMismatch);
            // The row for E7 adds ", for E7 in June 2015" after the database name; the row without
            // a place adds no comma either.
            EXPECT_EQ(e.description(), c.outside + why);
        }
    }
}

TEST(IsMonthValue, SixDigitsOnly) {
    EXPECT_TRUE(IsMonthValue("201504"));
    // "2015-4" and "20150a" have the right length and fail on one character. " 201504" has the
    // right digits and fails on its length, as blanks are not trimmed.
    for (const char* text : {"", "20154", "2015041", "2015-4", "20150a", " 201504"})
        EXPECT_FALSE(IsMonthValue(text)) << text;
}

TEST(CheckNegative, NegativeBecomesWholeZero) {
    auto ui = testing_support::recordMessages();
    struct Case {
        Variant value, expected;
    };
    // A negative value becomes an Integer 0 even when it was a text, as "-5" is. Anything else
    // keeps its type, so "7.5" stays a text.
    const Case cases[] = {
        {-0.01, Variant(std::int16_t{0})},
        {"-5", Variant(std::int16_t{0})},
        {-3, Variant(std::int16_t{0})},
        {vb::null, vb::null},
        {Variant(), Variant()},
        {0, 0},
        {"7.5", "7.5"},  // unchanged, type and all
        {12.25, 12.25},
    };
    for (const auto& c : cases) {
        const Variant result = CheckNegative(c.value);
        EXPECT_EQ(result, c.expected) << c.value.debugText() << " -> " << result.debugText();
    }
    // No message may appear, even for Null and Empty: neither counts as an error here.
    EXPECT_TRUE(ui->msgBoxes().empty());
}

TEST(CheckNegative, NonNumericTextShowsTheTrapMessage) {
    auto ui = testing_support::recordMessages();
    // Empty is the result of the trapped error, not of the comparison; the message below confirms
    // which it was.
    EXPECT_TRUE(CheckNegative("abc").isEmpty());
    ASSERT_EQ(ui->msgBoxes().size(), 1u);
    // Searching back from position 0 can match at the start alone, so this tests how the message
    // begins.
    EXPECT_EQ(ui->msgBoxes()[0].prompt.rfind("Error 13 (", 0), 0u) << ui->msgBoxes()[0].prompt;
    EXPECT_NE(ui->msgBoxes()[0].prompt.find(") in procedure CheckNegative of Module Sub27A At "),
              std::string::npos)
        << ui->msgBoxes()[0].prompt;
    EXPECT_EQ(ui->msgBoxes()[0].title, "Tolvana - Kestrum20162017");
}

TEST(RoundOff, HalfAwayFromZeroInDecimal) {
    struct Case {
        double value;
        double decimals;
        double expected;
    };
    // As doubles, 1.005 and 0.285 lie just below the half, so rounding their binary values would
    // give 1 and 0.28. Reading them in decimal first gives 1.01 and 0.29. The negative cases show
    // the half moving away from zero: -2.5 gives -3 and not -2.
    const Case cases[] = {
        {2.5, 0, 3},
        {-2.5, 0, -3},
        {-2.4, 0, -2},
        {1.005, 2, 1.01},
        {0.285, 2, 0.29},
        {1234.5, 0, 1235},
        {0, 2, 0},
        {-0.004, 2, 0},
        {100.49999999999999, 0, 101},  // read as 100.5 at 15 significant digits
    };
    for (const auto& c : cases) {
        // The temporary Variant selects the overload that writes nothing back.
        EXPECT_EQ(RoundOff(Variant(c.value), c.decimals), c.expected)
            << c.value << " to " << c.decimals;
    }
    // To the nearest ten, as callers write it.
    EXPECT_EQ(RoundOff(Variant(123455.0 / 10), 0) * 10, 123460);
}

TEST(RoundOff, WritesTheUnroundedReadingBack) {
    // Null reads as 0, and the variable stops being Null: it holds the Double 0 afterwards.
    Variant fromNull = vb::null;
    EXPECT_EQ(RoundOff(fromNull, 0), 0);
    EXPECT_EQ(fromNull, Variant(0.0));

    // The result is rounded to 12.35 but the variable gets 12.345, so a caller that goes on with
    // the variable works with the unrounded number.
    Variant fromText = "12.345";
    EXPECT_EQ(RoundOff(fromText, 2), 12.35);
    EXPECT_EQ(fromText, Variant(12.345));

    // A text without a number raises nothing; the text is lost and replaced by 0.
    Variant fromJunk = "abc";
    EXPECT_EQ(RoundOff(fromJunk, 2), 0);
    EXPECT_EQ(fromJunk, Variant(0.0));

    Variant fromEmpty;
    EXPECT_EQ(RoundOff(fromEmpty, 0), 0);
    EXPECT_EQ(fromEmpty, Variant(0.0));

    // A Boolean and a date are read through their text forms too: "True"
    // holds no number, and "21/04/2015 10:30:00" reads as its day.
    Variant flag = true;
    EXPECT_EQ(RoundOff(flag, 0), 0);
    EXPECT_EQ(flag, Variant(0.0));
    Variant when = vb::DateTime(2015, 4, 21, 10, 30, 0);
    EXPECT_EQ(RoundOff(when, 0), 21);

    double amount = 0.1 + 0.2;  // 0.30000000000000004: its text form is 0.3
    EXPECT_EQ(RoundOff(amount, 2), 0.3);
    // The variable has changed although it was a double already, because the reading went through
    // 15 significant digits.
    EXPECT_EQ(amount, 0.3);
}

TEST(GetMinValue, SmallestReading) {
    EXPECT_EQ(GetMinValue({}), 0);
    // "abc" reads 0 and so becomes the smallest, below 3.5.
    EXPECT_EQ(GetMinValue({"5", "3.5", "abc"}), 0);
    EXPECT_EQ(GetMinValue({"5", "3.5"}), 3.5);
    EXPECT_EQ(GetMinValue({-2.5}), -2.5);
    // Empty counts as 0 and is not skipped.
    EXPECT_EQ(GetMinValue({7, Variant(), 3}), 0);
    // The Boolean is read from its text "True", which gives 0; read as a number it would be -1 or
    // 1.
    EXPECT_EQ(GetMinValue({5, true}), 0);
    try {
        // Null stands second so that the loop meets it, after the first element has already been
        // read.
        GetMinValue({1, vb::null});
        FAIL() << "Null has no reading";
    } catch (const vb::VbError& e) {
        EXPECT_EQ(e.number(), vb::kInvalidUseOfNull);
    }
}

TEST(IsValidPAN, FormatTest) {
    struct Case {
        const char* pan;
        bool valid;
    };
    // The length cases have nine or eleven characters. " ABCPE1234" and "ABCPE1234 " have ten, one
    // of them a blank, so they fail on the characters and not on the count. "ABCKE1234F" fails on
    // K alone, which is not among the letters allowed in fourth place.
    const Case cases[] = {
        {"ABCPE1234F", true},  {"ABCHE1234F", true},  {"ABCGZ0000A", true},  {"ABCPE1234F ", false},
        {" ABCPE1234", false}, {"ABCPE1234 ", false}, {"abcPE1234F", false}, {"ABCPe1234F", false},
        {"ABCPE1234f", false}, {"ABCKE1234F", false}, {"AB1PE1234F", false}, {"ABCP11234F", false},
        {"ABCPE12345", false}, {"ABCPEA234F", false}, {"", false},           {"ABCPE123F", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsValidPAN(c.pan), c.valid) << c.pan;
}

TEST(GetTotalDaysInAMonth, CalendarDays) {
    auto ui = testing_support::recordMessages();
    struct Case {
        Variant month;
        std::int16_t year;
        int days;
    };
    // 2100 divides by 100 but not by 400 and so has no 29 February, while 2000 divides by 400 and
    // has one. December checks the step into the next year, and "1" checks that a month given as
    // text is converted.
    const Case cases[] = {{2, 2016, 29},  {2, 2100, 28}, {2, 2000, 29},
                          {12, 2015, 31}, {4, 2015, 30}, {"1", 2016, 31}};
    for (const auto& c : cases) {
        const Variant days = GetTotalDaysInAMonth(c.month, c.year);
        EXPECT_EQ(days.toLong(), c.days) << c.month.debugText() << "/" << c.year;
    }
    // Tested before the deliberate failure below, so the single message counted there belongs to
    // "March".
    EXPECT_TRUE(ui->msgBoxes().empty());

    EXPECT_TRUE(GetTotalDaysInAMonth("March", 2016).isEmpty());
    ASSERT_EQ(ui->msgBoxes().size(), 1u);
    // The text stops before the line number, which is left unchecked.
    EXPECT_NE(ui->msgBoxes()[0].prompt.find(
                  ") in procedure GetTotalDaysInAMonth of Module SubFunc at Line "),
              std::string::npos)
        << ui->msgBoxes()[0].prompt;
}

TEST(ExistsInCollection, KeyLookupIgnoresCase) {
    vb::Collection payCodes;
    auto item = std::make_shared<ClsColValue>();
    item->Key("QelvarKeyP");
    item->value("Monthly Salary");
    // The collection holds the item as a plain Object under its own key, so a reader has to cast
    // it back, as is done below.
    payCodes.Add(Variant(std::shared_ptr<vb::Object>(item)), item->Key());
    EXPECT_TRUE(ExistsInCollection(payCodes, "QelvarKeyP"));
    EXPECT_TRUE(ExistsInCollection(payCodes, "QELVARKEYp"));
    EXPECT_FALSE(ExistsInCollection(payCodes, "QelvarKeyB"));
    // An empty key finds nothing and gives false, even though the collection is not empty.
    EXPECT_FALSE(ExistsInCollection(payCodes, ""));

    // A lookup in lower case returns the same item. The cast gives a null pointer for any other
    // class, which the next line catches before it is used.
    auto found = std::dynamic_pointer_cast<ClsColValue>(payCodes.Item("qelvarkeyp").toObject());
    ASSERT_TRUE(found);
    EXPECT_EQ(found->value(), "Monthly Salary");
    // "QelvarKey" is nine characters long, so the rest is the pay code. It comes out as "P"
    // although the lookup said "p", because the item keeps its key as it was set.
    EXPECT_EQ(found->Key().substr(9), "P");
}

TEST(GetTempXlsFileName, NewPrivateFileEachTime) {
    const std::string first = GetTempXlsFileName();
    // The first file still exists when the second name is made, so the two must differ.
    const std::string second = GetTempXlsFileName();
    ASSERT_FALSE(first.empty());
    EXPECT_NE(first, second);
    const std::filesystem::path path = first;
    EXPECT_EQ(path.filename().string().rfind("xls", 0), 0u);
    EXPECT_EQ(path.extension(), ".tmp");
    EXPECT_EQ(path.parent_path().string(), os::privateTempFolder());
    struct stat info {};
    // This succeeds only if the file is on disk, which shows that the function creates it and does
    // not merely choose a name.
    ASSERT_EQ(::stat(first.c_str(), &info), 0);
    // The mask keeps the permission bits and drops the file type. 0600 lets the owner read and
    // write, and nobody else.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // Both files are real, so the test removes them itself.
    std::filesystem::remove(first);
    std::filesystem::remove(second);
}

}  // namespace
}  // namespace tds
