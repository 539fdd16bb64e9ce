#pragma once
// The export of certificates for digital signing: one PDF file per employee of
// a Form 16 or Form 12BA run in the chosen folder, named after his PAN, id and
// name, and the list DigitalSignEmail.txt beside them that pairs each written
// file with the employee's e-mail address ("address,file.PDF," per line).
// The component neither signs nor mails the files.
//
// Each employee's export stops at its first error, which is shown saying
// what could not be done (for whom) and the error's description; the run goes
// on with the next employee. The list names only the files actually written, and the run
// ends with a summary of what was written and what failed, naming the folder.
//
// The folder changes only when the export ends, so that at every moment it
// holds one whole export and a list true to it. The certificates are written
// in a private folder inside the export folder (".signing-export." and six
// random characters), each whole; at the end the list is written first,
// naming them and the certificates of the export before that this one does
// not write again, then the certificates are moved into the folder, then the
// list is written again with this export's lines alone. A run killed before
// its end leaves the export before whole, its list and its certificates; one
// killed while it puts its certificates in place leaves a list that names
// every certificate in the folder. A list that cannot be written (a full disk,
// named with its mount) moves no certificate: the folder keeps the export
// before, and the summary counts the certificates as not written; an export
// that writes no certificate at all (a missing template, a disk full from
// the start) leaves the folder and its list as they were. The private
// folder and the partial files a killed run leaves (a certificate's or the
// list's name, a dot and six random characters) are removed by the next
// export into that folder. An address that would break the list's form (a
// line break or a comma in it) is left out of its line, which then starts
// with the comma as for an employee without an address, and the summary
// names the employee. The folder is made with every missing parent. File
// names pass one sanitiser, so no employee datum can name a file outside the
// folder.
//
// A caller that shows the export's progress is told before each certificate
// which one of how many it is and its file; it may stop the export there, in
// between two certificates. The files written so far are put in place, the
// list names exactly them, and the summary says the export was stopped.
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
    std::vector<std::string> written;   // file names, in the order of the list
    std::vector<std::string> failed;    // employee ids whose file was not written
    std::vector<std::string> notFound;  // ids the employee master does not hold
    // Employees listed without their address: it holds a line break, another
    // control character or a comma, which would break the list's lines.
    std::vector<std::string> unusableAddress;
    bool listWritten = false;  // DigitalSignEmail.txt
    bool stopped = false;      // the caller stopped the export before its end
    bool diskFull = false;     // a full disk stopped the export at a certificate
    // "2 certificate file(s) written, 1 failed." and what else the person must know.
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
