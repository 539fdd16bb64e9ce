/*
 * Reads the first company row into DeductorParticulars, turning Null fields into empty texts.
 */
#include "challans/deductor_particulars.h"

#include "platform/db/database.h"

namespace tds {

DeductorParticulars readDeductorParticulars(db::Database& company) {
    db::Recordset rs = company.OpenRecordset(kDeductorParticularsSql);
    if (rs.Eof()) return {};
    auto field = [&](const char* name) {
        const vb::Variant& v = rs[name];
        return v.isNull() || v.isEmpty() ? std::string() : v.toString();
    };
    // Filled by position: this order must match the struct's member order, or values land in the
    // wrong fields.
    return {field("Name"), field("Flat"),  field("Premise"), field("Road"), field("Area"),
            field("Town"), field("State"), field("PinCode"), field("TAN")};
}

}  // namespace tds
