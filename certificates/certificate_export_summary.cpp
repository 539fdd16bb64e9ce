// The closing summary of an export for digital signing.
#include "certificates/certificate_export.h"
#include "platform/vb/strings.h"

namespace tds {

// Each part after the first brings its own leading line break, so a part left out leaves no blank
// line and the text ends without one. The reason stays directly below the opening sentence, with
// the counts next.
std::string CertificateExportSummary::text(const std::string& folder) const {
    std::string t;
    if (published) {
        t = std::to_string(written.size()) + " certificate file(s) written, " +
            std::to_string(failed.size()) + " failed, in " + folder + ".";
    } else {
        t = "Nothing was published in " + folder +
            (notPutBack.empty()
                 ? ": the folder and its DigitalSignEmail.txt are as they were before this export."
                 : ": its DigitalSignEmail.txt is as it was before this export.");
        if (!why.empty()) t += "\n" + why;
        // Avoids "0 of 0" when there was nothing to write. With two employees and one refused,
        // made is 1 and toWrite 2, giving "1 of 2".
        if (toWrite > 0)
            t += "\n" + std::to_string(made) + " of " + std::to_string(toWrite) +
                 " certificate file(s) were written; none of them was put in the folder.";
    }
    // From here on the lines depend on their own lists and flags, whether or not the export was
    // published.
    if (!failed.empty()) t += "\nNot written: " + vb::Join(failed, ", ") + ".";
    if (!notFound.empty()) t += "\nNot in the employee master: " + vb::Join(notFound, ", ") + ".";
    if (!unusableAddress.empty())
        t += "\nE-mail address left out of DigitalSignEmail.txt (it holds a line break or a "
             "comma): " +
             vb::Join(unusableAddress, ", ") + ".";
    if (diskFull) t += "\nThe disk is full, so the export stopped there.";
    if (!notPutBack.empty())
        t += "\nThese files keep this export's certificate, as the one of the export before "
             "could not be put back: " +
             vb::Join(notPutBack, ", ") + ".";
    return t;
}

}  // namespace tds
