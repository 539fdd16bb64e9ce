// What every host of these examples does before its first call: open the data
// folder's three databases and hand them, with its context, to TDSMain.
#pragma once

#include <iostream>
#include <memory>
#include <set>
#include <string>

#include <kestrum/host/tds_main.h>
#include <kestrum/platform/db/database.h>
#include <kestrum/platform/os/component_folder.h>
#include <kestrum/platform/vb/variant.h>

// The report templates installed with the library, which the component
// prints its reports from: the build names their folder (the CMake package's
// kestrum_TEMPLATES_DIR, pkg-config's variable templatesdir).
#ifndef KESTRUM_TEMPLATES
#error \
    "name the installed report templates: -DKESTRUM_TEMPLATES=\"<prefix>/share/kestrum/templates\""
#endif

namespace host_example {

// The databases stay the host's: it keeps them open while TDSMain works.
struct Databases {
    std::shared_ptr<tds::db::Database> company, tds, temp;
};

inline std::string text(const tds::vb::Variant& v) {
    return v.isNull() ? std::string() : v.toString();
}

// The employer's name as the Company row gives it.
inline std::string companyName(tds::db::Database& company) {
    auto rs = company.OpenRecordset("SELECT Name FROM Company");
    return rs.Eof() ? std::string() : text(rs["Name"]);
}

// The component keeps its settings file beside the payroll data, not in the
// folder the library was installed to (which a user cannot write). Called
// before TDSMain is made: making it reads that file.
inline void useDataFolder(const std::string& folder) {
    tds::os::setComponentFolder(folder);
}

// Opens `folder`'s databases of assessment year `year` (folders `tds init` and
// `tds demo` make) and hands them and the context to `tdsMain`.
inline Databases connect(tds::TDSMain& tdsMain, const std::string& folder,
                         const std::string& year) {
    Databases db;
    // The employer's data, opened Durable (the default): a committed change
    // survives a crash of the program.
    db.company = tds::db::Database::Open(folder + "/company.db");
    db.tds = tds::db::Database::Open(folder + "/tds" + year + ".db");
    // The Temp DB holds the payroll months and the component's work tables.
    db.temp = tds::db::Database::Open(folder + "/temp.db", tds::db::Durability::Working);

    tdsMain.AssignCompanyDB(db.company);
    tdsMain.AssignTDSDB(db.tds);
    tdsMain.AssignTempDB(db.temp);
    tdsMain.AssignAssessmentYear(year);
    tdsMain.DirWithDataPath(folder);
    tdsMain.mCompanyName(companyName(*db.company));
    tdsMain.mReportPath(KESTRUM_TEMPLATES);
    tdsMain.PassedEmps("");  // every employee
    tdsMain.AssignSortKeys(" order by EmpId");
    tdsMain.AssignSortKeysOnlyEmpIdName(" order by Employee.EmpId");
    tdsMain.SetFinancialYear();
    return db;
}

// Prints each employee's tax with surcharge and cess (head code T17 of the
// projection's report rows; an employee's first row of a code counts) and
// returns how many employees have one.
inline int printTax(tds::db::Database& temp) {
    auto rs = temp.OpenRecordset(
        "SELECT EmpId, Taxable FROM ProjectionReport WHERE Tbl = 'T17' ORDER BY rowid");
    std::set<std::string> seen;
    for (; !rs.Eof(); rs.MoveNext()) {
        const std::string employee = text(rs["EmpId"]);
        if (!seen.insert(employee).second) continue;
        std::cout << "tax " << employee << " " << text(rs["Taxable"]) << "\n";
    }
    std::cout << "employees " << seen.size() << "\n";
    return static_cast<int>(seen.size());
}

}  // namespace host_example
