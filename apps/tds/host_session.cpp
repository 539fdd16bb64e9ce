#include "apps/tds/host_session.h"

#include <filesystem>

#include "host/tds_main.h"
#include "platform/db/database.h"

namespace tds::app {

HostDatabases openHostDatabases(const HostFiles& files) {
    HostDatabases dbs;
    dbs.company = db::Database::Open(files.company);
    dbs.tds = db::Database::Open(files.tds);
    dbs.temp = db::Database::Open(files.temp, db::Durability::Working);
    return dbs;
}

void connectHost(TDSMain& tdsMain, const HostFiles& files, const HostDatabases& dbs,
                 const std::string& assessmentYear, const std::string& employeeFilter) {
    std::string name = kDemoCompanyName, address = demoCompanyAddress();
    auto company = dbs.company->OpenRecordset(
        "SELECT Name, Flat, Premise, Road, Area, Town, Pincode, State FROM Company");
    if (!company.Eof()) {
        name = company["Name"].isNull() ? "" : company["Name"].toString();
        address.clear();
        for (const char* part : {"Flat", "Premise", "Road", "Area", "Town", "Pincode", "State"})
            if (!company[part].isNull() && !company[part].toString().empty())
                address += (address.empty() ? "" : ", ") + company[part].toString();
    }
    tdsMain.AssignCompanyDB(dbs.company);
    tdsMain.AssignTDSDB(dbs.tds);
    tdsMain.AssignTempDB(dbs.temp);
    tdsMain.AssignAssessmentYear(assessmentYear);
    tdsMain.mCompanyName(name);
    tdsMain.mCompanyAddress(address);
    tdsMain.mReportPath((std::filesystem::path(files.folder) / "reports").string());
    tdsMain.DirWithDataPath(files.folder);
    tdsMain.PassedEmps(employeeFilter);
    tdsMain.AssignSortKeys(" order by EmpId");
    tdsMain.AssignSortKeysOnlyEmpIdName(" order by Employee.EmpId");
    tdsMain.SetFinancialYear();
}

}  // namespace tds::app
