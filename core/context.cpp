#include "core/context.h"

#include "platform/os/files.h"
#include "platform/vb/vb_error.h"

namespace tds {

Context& context() {
    static Context shared;
    return shared;
}

void resetContext() {
    context() = Context{};
}

db::Database& handedDatabase(HostDatabase which) {
    struct Role {
        const std::shared_ptr<db::Database>& database;
        const char* name;
        const char* call;
    };
    const Context& c = context();
    const Role role = which == HostDatabase::Company
                          ? Role{c.CompanyDatabase, "company database", "AssignCompanyDB"}
                      : which == HostDatabase::Tds
                          ? Role{c.TdsDatabase, "TDS database", "AssignTDSDB"}
                          : Role{c.TempDatabase, "Temp DB", "AssignTempDB"};
    if (!role.database)
        throw vb::VbError(vb::kObjectNotSet,
                          vb::standardErrorDescription(vb::kObjectNotSet) + " (no " + role.name +
                              ": TDSMain::" + role.call +
                              " was not called, or was handed no open database)");
    return *role.database;
}

std::string payrollMonthFile(const std::string& dataPath, const std::string& yyyymm) {
    return os::joinPath(dataPath, "db" + yyyymm + ".mdb");
}

}  // namespace tds
