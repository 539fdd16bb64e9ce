// The writes of the employee's projection settings and rent-free
// accommodation, on the year's TDS database.
#include "projection_windows/projection_window_records.h"

#include <gtest/gtest.h>

#include "platform/vb/strings.h"
#include "projection_windows/windows_fixture_test.h"

namespace tds::windows_test {
namespace {

using ProjectionWindowRecordsTest = WindowsTest;

// E1 starts with a row that has a director mark and a gratuity of 5000; E2 starts with none. The
// two sets of marks are opposites: each true/false column is True in exactly one of the two rows,
// so a value written to the wrong column shows up in the comparison.
TEST_F(ProjectionWindowRecordsTest, MarksGoToTheirColumnsAndTheCalculatorsKeepTheirs) {
    const std::string table = dbs.yearTable("ProjectionInformation");
    const std::string marksOf =
        "SELECT Empid, Severe80DD, Paid80DDB, VerySeniorPaid80DDB, PhysicallyHandi80U, "
        "PhysicallySever80U, IsDirector, IsNonMetro, HRAMonthly, IsManuallySurEcess, "
        "customisedtaxrate, highertaxrate, GratuityRecieved FROM " +
        table + " ORDER BY Empid";
    insertRow(*dbs.tds, table, {{"Empid", "E1"}, {"IsDirector", true}, {"GratuityRecieved", 5000}});

    ProjectionInformationMarks marks;
    marks.Paid80DDB = marks.PhysicallySever80U = marks.HRAMonthly = true;
    marks.customisedtaxrate = true;
    marks.highertaxrate = 20;
    // IsDirector is left at its default here, so the stored True must turn False: a save writes
    // cleared marks too. GratuityRecieved is not among the marks set, and its 5000 must survive.
    saveProjectionInformationMarks(*dbs.tds, table, "E1", marks);  // his row, rewritten
    ProjectionInformationMarks other;
    other.Severe80DD = other.VerySeniorPaid80DDB = other.PhysicallyHandi80U = true;
    other.IsDirector = other.IsNonMetro = other.IsManuallySurEcess = true;
    // With no earlier row there is nothing to keep, so the gratuity of E2 stays Null, and the
    // untouched higher rate is stored as 0.
    saveProjectionInformationMarks(*dbs.tds, table, "E2", other);  // a new row
    EXPECT_EQ(rows(*dbs.tds, marksOf),
              "E1|False|True|False|False|True|False|False|True|False|True|20|5000;"
              "E2|True|False|True|True|False|True|True|False|True|False|0|Null");
}

TEST_F(ProjectionWindowRecordsTest, RentFreeMonthsGoToTheirCalendarColumns) {
    const std::string table = dbs.yearTable("RentFreeAccomdation");
    // The index is the calendar month less one: months[0] goes to the columns ending in _1 and
    // months[3] to those ending in _4.
    std::array<RentFreeMonth, 12> months;
    RentFreeMonth& january = months[0];
    january.accommodation = true;
    january.furnished = false;
    january.leased = true;
    january.cityClass = 2;
    january.leasePaid = 12000;
    january.furnitureCost = 1500.5;
    months[3].accommodation = true;  // April: furnished, owned, the first class
    months[3].cityClass = 0;
    saveRentFreeAccommodation(*dbs.tds, table, "E1", months);
    const std::string columns =
        "SELECT Accom_UnAccom_{m}, Furnished_UnFurnished_{m}, Owned_Leased_{m}, "
        "New_Metro_UnMetro_{m}, LeasePaid_{m}, FurnitureCost_{m} FROM " +
        table;
    // The query has no WHERE, so each comparison also relies on the table holding a single row.
    const auto month = [&](const char* m) {
        return rows(*dbs.tds, vb::Replace(columns, "{m}", m));
    };
    EXPECT_EQ(month("1"), "True|False|True|2|12000|1500.5");
    EXPECT_EQ(month("4"), "True|True|False|0|0|0");
    // A month nobody filled in is stored with its defaults: no accommodation, furnished, not
    // leased, and -1 for a city class not chosen, which differs from 0, the first class.
    EXPECT_EQ(month("12"), "False|True|False|-1|0|0");

    // Saved again: the same row takes the new months.
    months[0] = RentFreeMonth{};
    // January's old amounts must be overwritten by the defaults, not left standing.
    saveRentFreeAccommodation(*dbs.tds, table, "E1", months);
    EXPECT_EQ(month("1"), "False|True|False|-1|0|0");
    EXPECT_EQ(rows(*dbs.tds, "SELECT COUNT(*) FROM " + table), "1");
}

}  // namespace
}  // namespace tds::windows_test
