#pragma once
// What the projection and return benchmarks share: a fresh scratch folder,
// the host's three databases created in it from the schema, and the
// component's context pointed at them for the benchmark year.
#include <filesystem>
#include <memory>
#include <string>

#include "core/context.h"
#include "platform/db/database.h"
#include "schema/schema.h"

namespace tds::bench {

inline constexpr const char* kYear = "20162017";

inline std::string empId(int i) {
    return "E" + std::to_string(10000 + i);
}

struct Databases {
    std::shared_ptr<db::Database> company, tds, temp;
};

// An empty folder of the given name under the system's temp folder.
inline std::filesystem::path freshFolder(const std::string& name) {
    const auto folder = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// The company, TDS and Temp databases of the benchmark year, empty.
inline Databases createDatabases(const std::filesystem::path& folder) {
    Databases d;
    d.company = schema::createCompanyDatabase((folder / "company.db").string());
    d.tds = schema::createTdsDatabase((folder / "tds.db").string(), kYear);
    d.temp = schema::createTempDatabase((folder / "temp.db").string(), kYear);
    return d;
}

// A reset context on the three databases and the benchmark year.
inline Context& useDatabases(const Databases& d) {
    resetContext();
    Context& ctx = context();
    ctx.CompanyDatabase = d.company;
    ctx.TdsDatabase = d.tds;
    ctx.TempDatabase = d.temp;
    ctx.AssessmentYear = kYear;
    return ctx;
}

}  // namespace tds::bench
