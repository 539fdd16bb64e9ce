// The smallest payroll program: it opens a data folder's three databases,
// hands them and its context to TDSMain and has the component project the
// year's tax for every employee, as a payroll program does before its March
// run, the progress shown in a label of its own.
//
//   host_example <data folder> [<assessment year>]
//
// The folder is one `tds init` or `tds demo` made: company.db, tds<year>.db and
// temp.db. Prints each caption the progress label shows ("progress <caption>")
// and each employee's projected tax with surcharge and cess as the run wrote it
// ("tax <employee> <amount>"); exits 1 when the run failed or wrote no row.
#include <iostream>
#include <memory>
#include <set>
#include <string>

#include <kestrum/host/tds_main.h>
#include <kestrum/platform/db/database.h>
#include <kestrum/platform/os/component_folder.h>
#include <kestrum/platform/ui/label.h>
#include <kestrum/platform/vb/variant.h>
#include <kestrum/platform/vb/vb_error.h>

namespace {

std::string text(const tds::vb::Variant& v) {
    return v.isNull() ? std::string() : v.toString();
}

// The employer's name as the Company row gives it.
std::string companyName(tds::db::Database& company) {
    auto rs = company.OpenRecordset("SELECT Name FROM Company");
    return rs.Eof() ? std::string() : text(rs["Name"]);
}

// Prints each employee's tax with surcharge and cess (head code T17 of the
// projection's report rows; an employee's first row of a code counts) and
// returns how many employees have one.
int printTax(tds::db::Database& temp) {
    auto rs = temp.OpenRecordset(
        "SELECT EmpId, Taxable FROM ProjectionReport WHERE Tbl = 'T17' ORDER BY rowid");
    std::set<std::string> seen;
    for (; !rs.Eof(); rs.MoveNext()) {
        const std::string employee = text(rs["EmpId"]);
        if (!seen.insert(employee).second) continue;
        std::cout << "tax " << employee << " " << text(rs["Taxable"]) << "\n";
    }
    return static_cast<int>(seen.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: host_example <data folder> [<assessment year>]\n";
        return 2;
    }
    const std::string folder = argv[1];
    const std::string year = argc > 2 ? argv[2] : "20162017";
    try {
        // The component keeps its settings file beside the payroll data, not
        // in the folder the library was installed to.
        tds::os::setComponentFolder(folder);

        auto company = tds::db::Database::Open(folder + "/company.db");
        auto tdsDatabase = tds::db::Database::Open(folder + "/tds" + year + ".db");
        // The Temp DB holds the payroll months and the component's work tables.
        auto temp = tds::db::Database::Open(folder + "/temp.db", tds::db::Durability::Working);

        tds::TDSMain tdsMain;
        tdsMain.AssignCompanyDB(company);
        tdsMain.AssignTDSDB(tdsDatabase);
        tdsMain.AssignTempDB(temp);
        tdsMain.AssignAssessmentYear(year);
        tdsMain.DirWithDataPath(folder);
        tdsMain.mCompanyName(companyName(*company));
        tdsMain.PassedEmps("");  // every employee
        tdsMain.AssignSortKeys(" order by EmpId");
        tdsMain.AssignSortKeysOnlyEmpIdName(" order by Employee.EmpId");
        tdsMain.SetFinancialYear();

        auto label = std::make_shared<tds::ui::Label>(nullptr, "lblProgress");
        label->onChange = [&label] { std::cout << "progress " << label->Caption() << "\n"; };
        tds::vb::Variant lbl(std::static_pointer_cast<tds::vb::Object>(label));
        bool isprojected = true;
        tdsMain.ShowESSModule(lbl, isprojected);

        const int employees = printTax(*temp);
        std::cout << "employees " << employees << "\n";
        return employees > 0 ? 0 : 1;
    } catch (const tds::vb::VbError& e) {
        std::cerr << "host_example: error " << e.number() << " (" << e.description() << ")\n";
    } catch (const std::exception& e) {
        std::cerr << "host_example: " << e.what() << "\n";
    }
    return 1;
}
