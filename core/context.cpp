/*
 * Keeps the one shared Context and answers questions about the databases in it. Callers pick a
 * database by HostDatabase role: hostDatabase finds the holder, and handedDatabase dereferences
 * it, which goes through handed() and throws when the holder is empty. The names in that error
 * come from roleOf, so wording and call name stay paired.
 */
#include "core/context.h"

#include "platform/db/database.h"
#include "platform/os/files.h"
#include "platform/vb/vb_error.h"

namespace tds {

Context& context() {
    // Built on the first call, so code running during static initialisation can use it too.
    static Context shared;
    return shared;
}

void resetContext() {
    // Assigns into the existing object: references from context() stay valid, but the holders let
    // go of their databases.
    context() = Context{};
}

namespace {

// How a database is named to the host, and the call that hands it over.
struct HostDatabaseRole {
    const char* name;
    const char* call;
};

HostDatabaseRole roleOf(HostDatabase which) {
    switch (which) {
        case HostDatabase::Company:
            return {"company database", "AssignCompanyDB"};
        case HostDatabase::Tds:
            return {"TDS database", "AssignTDSDB"};
        case HostDatabase::Temp:
            break;
    }
    // Temp leaves the switch to end here, so a value outside the enum also gets an answer.
    return {"Temp DB", "AssignTempDB"};
}

}  // namespace

const char* hostDatabaseName(HostDatabase which) {
    return roleOf(which).name;
}

const char* hostDatabaseCall(HostDatabase which) {
    return roleOf(which).call;
}

const std::shared_ptr<db::Database>& HandedOverDatabase::handed() const {
    if (!database_)
        throw vb::VbError(vb::kObjectNotSet,
                          vb::standardErrorDescription(vb::kObjectNotSet) + " (no " +
                              hostDatabaseName(role_) + ": TDSMain::" + hostDatabaseCall(role_) +
                              " was not called, or was handed no open database)");
    return database_;
}

HandedOverDatabase& hostDatabase(HostDatabase which) {
    Context& c = context();
    switch (which) {
        case HostDatabase::Company:
            return c.CompanyDatabase;
        case HostDatabase::Tds:
            return c.TdsDatabase;
        case HostDatabase::Temp:
            break;
    }
    return c.TempDatabase;
}

db::Database& handedDatabase(HostDatabase which) {
    return *hostDatabase(which);
}

bool isAssessmentYearText(std::string_view text) {
    // Checking for eight digits first means std::stoi below cannot throw. "20162017" splits into
    // 2016 and 2017 and passes; "20162018" fails.
    if (text.size() != 8 || text.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    const int first = std::stoi(std::string(text.substr(0, 4)));
    const int second = std::stoi(std::string(text.substr(4)));
    return first >= 1900 && second == first + 1;
}

std::string hostDatabaseOfFile(const std::string& file) {
    // The first match wins, so a file open in two roles gets the earlier name. Testing the holder
    // and using get() avoids error 91 for databases not handed over.
    for (HostDatabase which : {HostDatabase::Temp, HostDatabase::Company, HostDatabase::Tds}) {
        const HandedOverDatabase& database = hostDatabase(which);
        if (database && !file.empty() && database.get()->Name() == file)
            return hostDatabaseName(which);
    }
    return "database '" + file + "'";
}

std::string payrollMonthFile(const std::string& dataPath, const std::string& yyyymm) {
    return os::joinPath(dataPath, "db" + yyyymm + ".mdb");
}

}  // namespace tds
