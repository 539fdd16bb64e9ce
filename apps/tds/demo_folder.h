#pragma once
// The demo folder as 'tds demo' makes it: a host's data folder a payroll
// program would leave, with everything the component's windows read there.
#include <string>
#include <vector>

#include "apps/tds/demo_data.h"
#include "apps/tds/host_settings.h"

namespace tds::app {

// The host's settings of the demo: the deductor is a company, and the quarter
// dialog offers its dates of payment and deduction and its From and To months.
HostSettings demoHostSettings();

struct DemoFolder {
    HostDatabases databases;          // open, for the host to connect
    std::vector<std::string> months;  // the payroll months processed ("201504" ...)
};

// Writes the demo employer of `employees` people with `months` payroll months
// processed from April 2015 into the folder of `files`, which must exist and
// hold none of these files yet: the component's settings file, the host's
// tds.ini, the three databases, the payroll month file db<YYYYMM>.mdb of every
// processed month (a payroll program keeps one per month; the component only
// asks whether it is there) and the return workbook template. Raises
// HostFolderError when a file cannot be written.
DemoFolder writeDemoFolder(const HostFiles& files, int employees = kDefaultDemoEmployees,
                           int months = kDefaultDemoMonths);

// Every file writeDemoFolder can write in the folder of `files`, the
// databases' side files among them: what running the demo again replaces.
std::vector<std::string> demoFolderFiles(const HostFiles& files);

}  // namespace tds::app
