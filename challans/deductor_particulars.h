#pragma once
// The deductor's particulars the online tax payment starts from: the
// company's name, address and TAN as the company row holds them.
#include <string>

namespace tds::db {
class Database;
}

namespace tds {

struct DeductorParticulars {
    std::string name, flat, premise, road, area, town, state, pinCode, tan;
};

// The company row's particulars; all empty when the company table has no row.
inline constexpr const char* kDeductorParticularsSql =
    "Select Name, Flat, Premise, Road, Area, Town, State, PinCode, TAN from Company";
DeductorParticulars readDeductorParticulars(db::Database& company);

}  // namespace tds
