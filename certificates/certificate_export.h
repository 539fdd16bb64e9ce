#pragma once
// The export of certificates for digital signing: one PDF file per employee of
// a Form 16 or Form 12BA run in the chosen folder, named after his PAN, id and
// name, and the list DigitalSignEmail.txt beside them that pairs each written
// file with the employee's e-mail address ("address,file.PDF," per line).
// The component neither signs nor mails the files.
//
// Each employee's certificate stops at its first error, which is shown saying
// what could not be done (for whom) and the error's description; the run
// goes on with the next employee, except after a full disk, which would
// refuse every certificate after too: the run stops there.
//
// The export changes the folder only when it has written every certificate
// it set out to write (every employee of the list the employee master
// holds). Until then the certificates and their list are written in a
// private folder inside the export folder (".signing-export." and six random
// characters), each whole. An export that did not write them all (a
// certificate that failed, a full disk, the person stopping it) publishes
// nothing: the private folder is removed, the folder keeps the export before,
// its certificates and its DigitalSignEmail.txt, byte for byte, and the
// summary says that nothing was published and why. A whole export is put in
// place as publishExport tells (certificate_export_publish.h): the
// certificates first, each in one step, then the list in one step, so that
// the folder's list names, at every moment, files that are in the folder;
// one that cannot be put in place takes the others back and publishes
// nothing either. The list names this export's certificates alone; PDF files
// of earlier exports under other names stay in the folder. An export with no
// employee at all publishes an empty list. A run killed before it publishes
// leaves the export before whole; its private folder, and partial files of
// certificates or of the list in the folder (a certificate's or the list's
// name, a dot and six random characters), are removed by the next export
// into that folder. An address that would break the list's form (a line
// break or a comma in it) is left out of its line, which then starts with the
// comma as for an employee without an address, and the summary names the
// employee. The folder is made with every missing parent. File names pass one
// sanitiser, so no employee datum can name a file outside the folder.
//
// A caller that shows the export's progress is told before each certificate
// which one of how many it is and its file; it may stop the export there, in
// between two certificates, which then publishes nothing.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace tds {

// Which certificate an export writes.
enum CertificateSection : int { kForm16Section = 1, kForm12BASection = 3 };

// The default export folder: Qelvartds/TolvanaForm16 in the user's home folder.
std::string defaultCertificateExportFolder();

// Makes a text from employee data fit to be a file name inside a folder:
// path separators and the characters / \ | : * ? < > and the comma (which
// would add a field to a line of DigitalSignEmail.txt), every pair of
// apostrophes, control characters (NUL, CR, LF, tab ...) and leading dots and
// blanks are removed; the result is cut (at a character boundary) to stay well
// within the file system's limit of a name.
std::string sanitiseCertificateFileName(const std::string& text);

// The certificate's file name without ".PDF": PAN "_" id "-" first " " middle
// " " last, then "_Form16" or "_Form12BA", sanitised.
std::string certificateFileName(const std::string& pan, const std::string& empId,
                                const std::string& firstName, const std::string& middleName,
                                const std::string& lastName, int section);

struct CertificateExportSummary {
    std::vector<std::string> written;   // the files put in the folder, in the order of the list
    std::vector<std::string> failed;    // employee ids whose certificate was not written
    std::vector<std::string> notFound;  // ids the employee master does not hold
    // Employees listed without their address: it holds a line break, another
    // control character or a comma, which would break the list's lines.
    std::vector<std::string> unusableAddress;
    std::size_t toWrite = 0;  // the certificates the export set out to write
    std::size_t made = 0;     // of those, the ones written in the private folder
    // The certificates and DigitalSignEmail.txt were put in the folder: every
    // certificate the export set out to write was written.
    bool published = false;
    bool stopped = false;   // the caller stopped the export before its end
    bool diskFull = false;  // a full disk stopped the export at a certificate
    // When nothing was published: the first failure, as it was shown, or the stop.
    std::string why;
    // Files that keep this export's certificate although nothing was
    // published: the one before could not be put back under their name.
    std::vector<std::string> notPutBack;
    // "2 certificate file(s) written, 0 failed, in <folder>." for a published
    // export, "Nothing was published in <folder>: ..." and why for another,
    // and what else the person must know.
    std::string text(const std::string& folder) const;
};

// Told before each certificate is written: its place in the list (from 1), the
// number of entries in the list and the certificate's file name (with
// ".PDF"). Returning false stops the export before that certificate.
using CertificateExportProgress =
    std::function<bool(std::size_t n, std::size_t m, const std::string& fileName)>;

// `deducteeArry`: entries "id|empid" separated by commas (a leading and a
// trailing comma are ignored); Form 16 puts the report id before the bar, Form
// 12BA nothing. Shows every error and the closing summary; returns the summary.
CertificateExportSummary CreatePDFFilesforDigitalSignature(
    const std::string& deducteeArry, const std::string& exportPath, const std::string& reportName,
    int tdsSection, const CertificateExportProgress& progress = {});

}  // namespace tds
