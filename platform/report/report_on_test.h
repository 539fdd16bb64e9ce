#pragma once
// The report tests' way to a report: a template given as text, every table
// of it and of its subreports read from one database.
#include <memory>
#include <string>

#include "platform/db/database.h"
#include "platform/report/report.h"
#include "platform/report/template.h"

namespace tds::report {

// The report of template text `json` (named `path` in its messages).
inline std::unique_ptr<Report> reportOn(const std::string& json, const std::string& path,
                                        const std::shared_ptr<db::Database>& database) {
    auto r = Report::fromTemplate(parseTemplate(json, path));
    for (auto& t : r->Tables()) t.Location(database);
    for (auto& sub : r->Subreports())
        for (auto& t : sub.Tables()) t.Location(database);
    return r;
}

}  // namespace tds::report
