/*
 * Answers the age and gender questions of the tax rules from the company database's Employee row.
 * Both age tests go through ageAtYearEnd, which keeps the last age read during a projection, so
 * that asking for both categories costs one query. Missing or unreadable data ends as a plain
 * False, while database errors rise.
 */
#include "projection/employee_tests.h"

#include <optional>

#include "core/context.h"
#include "platform/db/database.h"
#include "platform/vb/date.h"
#include "projection/engine_state.h"

namespace tds {
namespace {

// The employee's age on 31 March of the year's end, when the date of birth reads.
std::optional<int> readAge(const std::string& empId) {
    std::optional<vb::Variant> first;
    context().CompanyDatabase->ForEachRow("SELECT DateofBirth FROM Employee WHERE EmpId = ?",
                                          {vb::Variant(empId)}, [&](const db::RowView& row) {
                                              // Only the first row counts, should the query give
                                              // more.
                                              if (!first) first = row.Value(0);
                                          });
    if (!first) return std::nullopt;
    const vb::Variant& birth = *first;
    std::optional<vb::Date> date;
    // The column may hold a real date or text. Null is neither, so date stays unset and the age is
    // unknown.
    if (birth.isDate())
        date = birth.toDate();
    else if (birth.isString())
        date = vb::parseDate(birth.stringRef());
    if (!date) return std::nullopt;
    const vb::Date yearEnd = vb::DateSerial(vb::Year(context().FinancialYearEnd), 3, 31);
    return GetCompletedYears(*date, yearEnd);
}

// The same, read once in each employee projection (which changes no
// employee's date of birth).
std::optional<int> ageAtYearEnd(const std::string& empId) {
    struct Read {
        unsigned long projection = 0;
        std::string empId;
        std::optional<int> age;
    };
    static Read last;
    const ProjectionEngineState& engine = engineState();
    // Outside a projection nothing is reused or kept. The initial number 0 cannot match the first
    // projection, which is counted as 1 before its flag goes up. An unknown age is kept too and is
    // not queried again.
    if (engine.InEmployeeProjection && last.projection == engine.EmployeeProjection &&
        last.empId == empId)
        return last.age;
    std::optional<int> age = readAge(empId);
    if (engine.InEmployeeProjection) last = Read{engine.EmployeeProjection, empId, age};
    return age;
}

}  // namespace

int GetCompletedYears(vb::Date from, vb::Date to) {
    int count = 0;
    vb::Date d = from;
    for (int i = 0; i < 1000; ++i) {
        d = vb::DateAdd("yyyy", 1, d);
        // A birthday on the end date itself counts. For an end of 31 March 2020, a birth on 31
        // March 1960 gives 60 and one on 1 April 1960 gives 59. When from is later than to, the
        // first pass breaks and the result is 0.
        if (d.serial > to.serial) break;
        ++count;
    }
    return count;
}

bool IsSeniorCitizen(const std::string& empId) {
    const auto age = ageAtYearEnd(empId);
    return age && *age >= 60;
}

bool IsVerySeniorCitizen(const std::string& empId) {
    const auto age = ageAtYearEnd(empId);
    // Whoever passes this test passes IsSeniorCitizen as well, so a caller choosing between
    // categories must ask this one first.
    return age && *age >= 80;
}

bool IsFemaleEmployee(const std::string& empId) {
    std::optional<vb::Variant> gender;
    context().CompanyDatabase->ForEachRow("SELECT Gender FROM Employee WHERE EmpId = ?",
                                          {vb::Variant(empId)}, [&](const db::RowView& row) {
                                              if (!gender) gender = row.Value(0);
                                          });
    // The comparison is exact: "f" or "Female" gives False, as does Null or a missing row.
    return gender && gender->isString() && gender->stringRef() == "F";
}

}  // namespace tds
