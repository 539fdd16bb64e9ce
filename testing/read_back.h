#pragma once
// Reading back what the component writes, with the programs a person would
// use: pdftotext and pdfinfo (poppler-utils), qpdf, unrtf. Each program runs
// with an argument vector, never through a shell.
#include <string>
#include <vector>

namespace tds::testing {

struct CommandOutput {
    int exitStatus = -1;  // -1 when the program could not be started
    std::string out;      // what it wrote to its standard output
};

// Runs a program and collects its standard output (standard error is dropped).
CommandOutput runCapture(const std::vector<std::string>& arguments);

// The text of one page (1-based) of a PDF file, or of every page with 0, in
// the layout pdftotext keeps.
std::string pdfText(const std::string& pdfPath, int page = 0);
// A word pdftotext finds on a page, with its box in points from the page's
// top left corner.
struct PdfWord {
    std::string text;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};
// The words of one page (1-based) of a PDF file; none when it has no text.
std::vector<PdfWord> pdfWords(const std::string& pdfPath, int page);
// A line of words pdftotext finds on a page as it lays the page out
// (-bbox-layout): its words joined by single blanks (entities decoded), the
// page (1-based) and its box in points from the page's top left corner.
struct PdfLine {
    int page = 0;
    std::string text;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};
// The lines of every page of a PDF file, page by page, top to bottom as
// pdftotext reads them.
std::vector<PdfLine> pdfLines(const std::string& pdfPath);
// The number of pages pdfinfo reports (-1 when it cannot read the file).
int pdfPageCount(const std::string& pdfPath);
// True when qpdf --check finds the file sound.
bool qpdfCheck(const std::string& pdfPath);
// The text unrtf reads out of a rich-text file.
std::string rtfPlainText(const std::string& rtfPath);

}  // namespace tds::testing
