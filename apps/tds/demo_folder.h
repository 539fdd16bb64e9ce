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

// The marks tds demo leaves in its folder: the first says the folder is the
// demo's (running the demo again replaces its files); the second stands
// while the demo writes, so a folder whose demo was stopped half-way is
// known as one.
inline constexpr const char* kDemoMark = ".tds-demo";
inline constexpr const char* kUnfinishedDemoMark = ".tds-demo-unfinished";

// Makes the existing folder of `files` ready for writeDemoFolder and marks it
// unfinished. A new or empty folder is taken as it is; a folder an earlier
// demo made (one with either mark, even a demo stopped as soon as it had
// marked the folder unfinished) loses the files that demo wrote (and the
// component's Mails pages of it); any other folder, and a demo's folder that
// also holds a file the demo did not make, is refused with HostFolderError
// naming such files, and nothing in it changes. True when an earlier demo's
// files were replaced.
bool clearDemoFolder(const HostFiles& files);

// Marks the demo folder whole: its databases and files are all written.
void markDemoFinished(const HostFiles& files);

// True when `folder` holds a demo whose writing was stopped half-way.
bool holdsUnfinishedDemo(const std::string& folder);

}  // namespace tds::app
