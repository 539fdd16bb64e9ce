#include "core/context.h"

#include "platform/db/database.h"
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

namespace {

// A database the host hands over, in words, and the call that hands it over.
struct Role {
    const std::shared_ptr<db::Database>& database;
    const char* name;
    const char* call;
};

Role roleOf(HostDatabase which) {
    const Context& c = context();
    return which == HostDatabase::Company
               ? Role{c.CompanyDatabase, "company database", "AssignCompanyDB"}
           : which == HostDatabase::Tds ? Role{c.TdsDatabase, "TDS database", "AssignTDSDB"}
                                        : Role{c.TempDatabase, "Temp DB", "AssignTempDB"};
}

}  // namespace

db::Database& handedDatabase(HostDatabase which) {
    const Role role = roleOf(which);
    if (!role.database)
        throw vb::VbError(vb::kObjectNotSet,
                          vb::standardErrorDescription(vb::kObjectNotSet) + " (no " + role.name +
                              ": TDSMain::" + role.call +
                              " was not called, or was handed no open database)");
    return *role.database;
}

std::string hostDatabaseOfFile(const std::string& file) {
    for (HostDatabase which : {HostDatabase::Temp, HostDatabase::Company, HostDatabase::Tds}) {
        const Role role = roleOf(which);
        if (role.database && !file.empty() && role.database->Name() == file) return role.name;
    }
    return "database '" + file + "'";
}

std::string payrollMonthFile(const std::string& dataPath, const std::string& yyyymm) {
    return os::joinPath(dataPath, "db" + yyyymm + ".mdb");
}

}  // namespace tds
