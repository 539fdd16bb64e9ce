#pragma once
// The fixed lists and small value rules of the return: the deductor types and
// states its drop-down cells offer, the texts of Null-able columns, and the
// month arithmetic of the return's dates.
#include <string>
#include <vector>

#include "platform/vb/variant.h"

namespace tds {

namespace ret {

// What a deductor status decides on the deductor sheet: the central
// government's PAO, DDO and ministry, a statutory body's ministry, other
// government bodies' optional ministry, and none of them for the rest.
enum class DeductorGroup { CentralGovernment, StatutoryBody, OtherGovernment, NonGovernment };

// A deductor status of the return: its text (its code letter last), its
// group, and whether the workbook's drop-down offers it (the two statutory
// bodies are accepted but not offered).
struct DeductorStatus {
    std::string text;
    DeductorGroup group;
    bool offered;
};
// The 16 statuses the return accepts, in the order they are tried.
const std::vector<DeductorStatus>& deductorStatuses();
// The 14 deductor types the drop-down offers, "Central Govt.-A" ... "Firm-F".
const std::vector<std::string>& deductorTypes();
// The 36 states as "1 - ANDAMAN AND NICOBAR ISLANDS" ... "36 - TELANGANA".
const std::vector<std::string>& stateList();

// "dd/mm/yyyy" of the last day of a month.
std::string lastDayText(int month, int year);
// The calendar year of a month of the financial year ending in March of
// `ayFirstYear` (the first four digits of the assessment year); with the
// March-to-February year the months 1 and 2 belong to that year.
int yearOfMonth(int month, int ayFirstYear, bool marchToFeb);
// "YYYYMM" of a month of that year.
std::string monthValueText(int month, int ayFirstYear, bool marchToFeb);
// The first four digits of an assessment year ("20162017" -> 2016).
int assessmentFirstYear(const std::string& assessmentYear);

}  // namespace ret
}  // namespace tds
