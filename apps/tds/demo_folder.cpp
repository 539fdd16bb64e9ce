#include "apps/tds/demo_folder.h"

#include <filesystem>

#include "apps/tds/demo_employer.h"
#include "apps/tds/host_connection.h"
#include "core/context.h"

namespace tds::app {
namespace fs = std::filesystem;

HostSettings demoHostSettings() {
    HostSettings settings;
    settings.deductorType = "K";
    settings.tdsReturnDates = true;
    settings.modifyMonthsWhileQR = true;
    return settings;
}

DemoFolder writeDemoFolder(const HostFiles& files, int employees, int months) {
    writeHostFile(files.settings, demoSettingsText());
    writeHostFile((fs::path(files.folder) / kHostSettingsFile).string(),
                  hostSettingsText(demoHostSettings()));
    DemoFolder demo;
    demo.databases = createHostDatabases(files, kDemoAssessmentYear);
    demo.months = fillDemoEmployer(demo.databases, employees, months);
    for (const std::string& month : demo.months)
        writeHostFile(payrollMonthFile(files.folder, month), "");
    placeWorkbookTemplate(files.folder);
    return demo;
}

std::vector<std::string> demoFolderFiles(const HostFiles& files) {
    const fs::path folder(files.folder);
    std::vector<std::string> all = {files.settings, (folder / kHostSettingsFile).string(),
                                    (folder / kWorkbookTemplateFile).string()};
    for (const auto& db : {files.company, files.tds, files.temp}) {
        all.push_back(db);
        for (const auto& side : databaseSideFiles(db)) all.push_back(side);
    }
    for (int i = 0; i < demoMonthsBetween(kDemoFirstMonth, kDemoYearEnd); ++i)
        all.push_back(
            payrollMonthFile(files.folder, std::to_string(demoMonthAfter(kDemoFirstMonth, i))));
    return all;
}

}  // namespace tds::app
