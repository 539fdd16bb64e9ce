/*
 * Appends note rows through the context's Temp DB, within any transaction already open there.
 */
#include "projection/projection_notes.h"

#include "core/context.h"
#include "platform/db/database.h"

namespace tds {

void AddProjectionNote(const std::string& empId, const std::string& group,
                       const std::string& notes) {
    // Group is an SQL keyword, so it needs the brackets.
    context().TempDatabase->Execute(
        "INSERT INTO tblTemp_ProjectionNotes (Emp_fid, [Group], Notes) VALUES (?, ?, ?)", empId,
        group, notes);
}

}  // namespace tds
