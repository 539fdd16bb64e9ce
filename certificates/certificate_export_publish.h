#pragma once
// Publishing an export for digital signing: its certificates and its list,
// written whole in the private folder, put into the export folder in an
// order that never leaves the folder's list naming a file that is not
// there.
#include <string>
#include <vector>

#include "certificates/certificate_export_folder.h"
#include "certificates/certificate_export_lists.h"

namespace tds::certificate_export {

struct Publication {
    bool published = false;
    // When not published: what failed, as the person is told it.
    std::string failure;
    // Files of the folder that keep this export's certificate, because the
    // one of the export before could not be put back under their name.
    std::vector<std::string> notPutBack;
};

// Puts `certificates` (each a whole file of `staging` under its file name)
// and their list into `exportPath`, in this order:
//  1. the list is written whole in the private folder: a disk with no room
//     for it refuses it before anything in the folder changes;
//  2. each certificate goes in under its name in one step, what stood under
//     that name going to the private folder in the same step: every name the
//     list before names stays there throughout;
//  3. the list is moved over DigitalSignEmail.txt in one step.
// So the folder's list names, at every moment, files that are in the folder:
// until step 3 the list before (a run killed in step 2 leaves it, some of its
// names already holding this export's certificate of the same employee),
// then this export's list, every certificate of it in place. A step that
// fails takes back the certificates put in before it, each under its name
// the file it replaced, and publishes nothing. A file system that cannot
// swap two names in one step replaces the file before for good.
Publication publishExport(const StagingFolder& staging, const std::string& exportPath,
                          const std::vector<ListedCertificate>& certificates);

}  // namespace tds::certificate_export
