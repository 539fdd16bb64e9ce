#pragma once
// The export folder while an export for digital signing works in it: the
// folder's lock, the clean-up of what killed exports left there, and the
// private folder inside it where the certificates are written until the
// export ends.
#include <string>
#include <string_view>

namespace tds::certificate_export {

// The list that pairs each certificate with its employee's address.
inline constexpr std::string_view kSigningList = "DigitalSignEmail.txt";

// While an export writes into a folder it holds the folder's lock
// (os::FolderLock), so that another export into the same folder never takes
// its private folder or its partial files for a killed run's leftovers.
//
// A run killed while it wrote leaves the partial copy of a certificate (or
// of the list: its name, a dot and six random characters) beside the whole
// files, and the private folder of the certificates it had written. The next
// export into the folder, holding its lock, removes them. Only this user's
// plain files named so, and his folders named so with the plain files of his
// in them, are touched.
void removeKilledRunsLeftovers(const std::string& folder);

// The private folder inside the export folder (".signing-export." and six
// random characters) where an export writes its certificates and its list
// until it ends, so that until then the export folder keeps the export before
// whole. What is left in it when the export is over (all of it, when the
// export was not published; the certificates of the export before that
// publishing replaced) goes with it.
class StagingFolder {
  public:
    explicit StagingFolder(const std::string& exportPath);
    ~StagingFolder();
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;
    std::string file(const std::string& name) const;

  private:
    std::string path_;
};

// Whether what stands at `path` is a plain file of this user's own (with
// `folder`, a folder of his): what a run of his may have left there, not a
// link or someone else's.
bool leftByThisUser(const std::string& path, bool folder = false);

}  // namespace tds::certificate_export
