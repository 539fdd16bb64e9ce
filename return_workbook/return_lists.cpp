/*
 * Holds the return's fixed choices as tables built on first use, and the arithmetic that places a
 * month of the return year in its calendar year. The list functions hand out const references to
 * function-local statics, so a reference stays good until the program ends and callers share one
 * unchanging list. The offered deductor types are filtered from the status table, and
 * monthValueText takes its year from yearOfMonth, so each rule is kept in one place.
 */
#include "return_workbook/return_lists.h"

#include <cstdio>

#include "platform/vb/date.h"
#include "platform/vb/numeric.h"

namespace tds {

namespace ret {

const std::vector<DeductorStatus>& deductorStatuses() {
    using G = DeductorGroup;
    // A row added here with true reaches the drop-down through deductorTypes(); with false it
    // stays out of it.
    static const std::vector<DeductorStatus> statuses = {
        {"Central Govt.-A", G::CentralGovernment, true},
        {"State Govt.-S", G::OtherGovernment, true},
        {"Statutory body (Central Govt.)-D", G::StatutoryBody, false},
        {"Statutory body (State Govt.)-E", G::StatutoryBody, false},
        {"Autonomous body (Central Govt.)-G", G::OtherGovernment, true},
        {"Autonomous body (State Govt.)-H", G::OtherGovernment, true},
        {"Local Authority (Central Govt.)-L", G::OtherGovernment, true},
        {"Local Authority (State Govt.)-N", G::OtherGovernment, true},
        {"Company-K", G::NonGovernment, true},
        {"Branch / Division of Company-M", G::NonGovernment, true},
        {"AOP-P", G::NonGovernment, true},
        {"AOP-Trust-T", G::NonGovernment, true},
        {"Artificial Juridical Person-J", G::NonGovernment, true},
        {"BOI-B", G::NonGovernment, true},
        {"Individual/HUF-Q", G::NonGovernment, true},
        {"Firm-F", G::NonGovernment, true},
    };
    return statuses;
}

const std::vector<std::string>& deductorTypes() {
    static const std::vector<std::string> types = [] {
        std::vector<std::string> offered;
        for (const DeductorStatus& s : deductorStatuses())
            if (s.offered) offered.push_back(s.text);
        return offered;
    }();
    return types;
}

const std::vector<std::string>& stateList() {
    static const std::vector<std::string> states = [] {
        const char* names[] = {"ANDAMAN AND NICOBAR ISLANDS",
                               "ANDHRA PRADESH",
                               "ARUNACHAL PRADESH",
                               "ASSAM",
                               "BIHAR",
                               "CHANDIGARH",
                               "DADRA & NAGAR HAVELI",
                               "DAMAN & DIU",
                               "DELHI",
                               "GOA",
                               "GUJARAT",
                               "HARYANA",
                               "HIMACHAL PRADESH",
                               "JAMMU & KASHMIR",
                               "KARNATAKA",
                               "KERALA",
                               "LAKSHWADEEP",
                               "MADHYA PRADESH",
                               "MAHARASHTRA",
                               "MANIPUR",
                               "MEGHALAYA",
                               "MIZORAM",
                               "NAGALAND",
                               "ORISSA",
                               "PONDICHERRY",
                               "PUNJAB",
                               "RAJASTHAN",
                               "SIKKIM",
                               "TAMILNADU",
                               "TRIPURA",
                               "UTTAR PRADESH",
                               "WEST BENGAL",
                               "CHHATISHGARH",
                               "UTTARANCHAL",
                               "JHARKHAND",
                               "TELANGANA"};
        std::vector<std::string> list;
        // The number is the index plus one, so the order is part of the data: DELHI at index 8
        // becomes "9 - DELHI", and a name put in the middle would renumber those after it. The
        // bound must match the count of names.
        for (int i = 0; i < 36; ++i) list.push_back(std::to_string(i + 1) + " - " + names[i]);
        return list;
    }();
    return states;
}

std::string lastDayText(int month, int year) {
    char text[16];
    // The length of the month depends on the year: February 2016 gives 29/02/2016, February 2015
    // gives 28/02/2015.
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", vb::daysInMonth(year, month), month, year);
    return text;
}

int yearOfMonth(int month, int ayFirstYear, bool marchToFeb) {
    // For ayFirstYear 2016, month 3 gives 2016 in the April-to-March year but 2015 in the
    // March-to-February year, which it opens; month 12 gives 2015 in both.
    return month <= (marchToFeb ? 2 : 3) ? ayFirstYear : ayFirstYear - 1;
}

std::string monthValueText(int month, int ayFirstYear, bool marchToFeb) {
    char text[8];
    // Month 5 with ayFirstYear 2016 gives "201505"; the zero padding keeps months below ten at two
    // digits.
    std::snprintf(text, sizeof text, "%04d%02d", yearOfMonth(month, ayFirstYear, marchToFeb),
                  month);
    return text;
}

int assessmentFirstYear(const std::string& assessmentYear) {
    // A text shorter than four characters is read whole, as substr from position 0 does not throw.
    return static_cast<int>(vb::Val(assessmentYear.substr(0, 4)));
}

}  // namespace ret
}  // namespace tds
