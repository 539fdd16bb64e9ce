#include "certificates/certificate_export_publish.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <unordered_set>

#include "certificates/certificate_export_steps.h"
#include "platform/os/files.h"
#include "platform/os/whole_file.h"
#include "platform/vb/strings.h"

namespace tds::certificate_export {
namespace {

// What stood under a certificate's name before it went in.
enum class Before {
    Nothing,  // the name was free
    Kept,     // a file, now in the private folder under the certificate's name there
    Lost,     // a file, replaced for good (a file system that cannot swap two names)
};

struct Placed {
    std::string fileName, staged, target;
    Before before;
};

// Moves `staged` to `target` in one step, swapping it with what stands
// there; 0 or the error.
int moveIn(const std::string& staged, const std::string& target, Before& before) {
    if (::renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
        before = Before::Kept;
        return 0;
    }
    if (errno == ENOENT) {
        before = Before::Nothing;
        if (::renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
            return 0;
        if (errno != EINVAL) return errno;
    } else if (errno == EINVAL) {
        before = Before::Lost;
    } else {
        return errno;
    }
    return std::rename(staged.c_str(), target.c_str()) == 0 ? 0 : errno;
}

// Takes a certificate out of the folder again, putting back what stood
// under its name; false when that cannot be done.
bool takeOut(const Placed& p) {
    switch (p.before) {
        case Before::Kept:
            return ::renameat2(AT_FDCWD, p.target.c_str(), AT_FDCWD, p.staged.c_str(),
                               RENAME_EXCHANGE) == 0;
        case Before::Nothing:
            return std::rename(p.target.c_str(), p.staged.c_str()) == 0;
        case Before::Lost:
            break;
    }
    return false;
}

}  // namespace

Publication publishExport(const StagingFolder& staging, const std::string& exportPath,
                          const std::vector<ListedCertificate>& certificates) {
    const std::string listPath = os::joinPath(exportPath, std::string(kSigningList));
    const std::string stagedList = staging.file(std::string(kSigningList));
    Publication result;
    std::vector<Placed> placed;
    std::string empId;  // whose certificate is being put in
    try {
        try {
            runStep(Step::WriteList,
                    [&] { os::replaceWholeFile(stagedList, signingListText(certificates)); });
        } catch (StepFailure& f) {
            // The person knows the list by its place in the folder.
            f.description = vb::Replace(f.description, stagedList, listPath);
            throw;
        }
        std::unordered_set<std::string> done;
        for (const ListedCertificate& c : certificates) {
            if (!done.insert(c.fileName).second) continue;  // the same employee twice
            empId = c.empId;
            Placed p{c.fileName, staging.file(c.fileName), os::joinPath(exportPath, c.fileName),
                     Before::Nothing};
            runStep(Step::PutInFolder, [&] {
                os::checkWholeFileName(p.target);
                if (const int error = moveIn(p.staged, p.target, p.before))
                    os::raiseWriteError(p.target, error);
            });
            placed.push_back(std::move(p));
        }
        empId.clear();
        runStep(Step::WriteList, [&] {
            os::checkWholeFileName(listPath);
            if (std::rename(stagedList.c_str(), listPath.c_str()) != 0)
                os::raiseWriteError(listPath, errno);
        });
        result.published = true;
    } catch (const StepFailure& f) {
        result.failure = failureText(f, exportPath, empId);
        for (auto p = placed.rbegin(); p != placed.rend(); ++p)
            if (!takeOut(*p)) result.notPutBack.push_back(p->fileName);
    }
    return result;
}

}  // namespace tds::certificate_export
