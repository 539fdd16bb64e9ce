/*
 * Gives the date and time as a VB serial: whole days since 30 December 1899 plus the elapsed
 * fraction of the day. Both now and today go through the one installed clock, falling back to the
 * system's local time when it is empty, so a replacement set with setClock changes both.
 */
#include "platform/os/clock.h"

#include <cmath>
#include <ctime>

namespace tds::os {
namespace {

std::function<vb::Date()>& installedClock() {
    static std::function<vb::Date()> clock;
    return clock;
}

// Days from 1 January 1970 to the given civil date (proleptic Gregorian).
long long daysFromCivil(long long year, unsigned month, unsigned day) {
    // Years are counted from March, so the leap day falls last. 1 January 1970 becomes year 1969,
    // era 4, yearOfEra 369, dayOfYear 306 and dayOfEra 135080; 4 * 146097 + 135080 - 719468 is 0.
    year -= month <= 2;
    const long long era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<long long>(dayOfEra) - 719468;
}

vb::Date systemNow() {
    std::time_t seconds = std::time(nullptr);
    std::tm local{};
    localtime_r(&seconds, &local);
    // 30 December 1899 is 25569 days before 1 January 1970.
    const double days = static_cast<double>(daysFromCivil(local.tm_year + 1900,
                                                          static_cast<unsigned>(local.tm_mon + 1),
                                                          static_cast<unsigned>(local.tm_mday)) +
                                            25569);
    // Noon is 43200 seconds, or 0.5 of a day, so noon on 1 January 1970 is 25569.5.
    const double secondsOfDay = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
    return vb::Date{days + secondsOfDay / 86400.0};
}

}  // namespace

vb::Date now() {
    const auto& clock = installedClock();
    return clock ? clock() : systemNow();
}

vb::Date today() {
    return vb::Date{std::floor(now().serial)};
}

void setClock(std::function<vb::Date()> clock) {
    installedClock() = std::move(clock);
}

}  // namespace tds::os
