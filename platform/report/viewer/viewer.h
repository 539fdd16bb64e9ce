#pragma once
// The report viewer of a preview window: a control of the window model that
// shows one page of a report at a time, with the page navigation of its
// toolbar ("Page 2 of 12") and its export, text search and refresh. A
// frontend draws the current page from renderCurrentPage(); headless tests
// read CurrentPageNumber and PageCount.
//
// The viewer does not own its report: ReportSource hands it the report that
// the caller keeps. Laying out is synchronous, so the viewer is never busy.
#include <string>
#include <vector>

#include "platform/report/report.h"
#include "platform/ui/control.h"
#include "platform/ui/user_interface.h"

namespace tds::report {

// The pages a print or an export writes, in their order: pages first..last,
// `copies` times (each copy whole when `collate`, else each page's copies
// together), the last page first when `reverse`.
struct PageOrder {
    long first = 1, last = 1;
    int copies = 1;
    bool collate = true;
    bool reverse = false;
};
// The numbers of the pages written, in the order written: 1 to 3 twice
// collated in reverse is 3 2 1 3 2 1, not collated 3 3 2 2 1 1.
std::vector<long> pagesInOrder(const PageOrder& order);

class ReportViewer : public ui::Control {
  public:
    using ui::Control::Control;
    std::string typeName() const override { return "CRViewer"; }

    void ReportSource(Report* report);
    Report* ReportSource() const { return report_; }

    // Lays the report out and shows its first page (ReportError on failure).
    void ViewReport();
    // Lays it out again (after new margins or a new printer) and stays on the
    // same page, or the last one when there are fewer now.
    void Refresh();
    void ShowFirstPage();
    void ShowLastPage();
    void ShowNextPage();      // stays on the last page
    void ShowPreviousPage();  // stays on the first page
    void ShowNthPage(long n);
    long CurrentPageNumber() const { return current_; }
    long PageCount() const { return pages_; }
    bool IsBusy() const { return false; }
    // "Page 2 of 12", or "" before a report is viewed; "Printing page 3 of
    // 400" ("Exporting ...") while a print or an export is under way.
    std::string pageStatus() const;

    // Toolbar and display options a frontend honours.
    bool DisplayGroupTree = false;
    bool DisplayToolbar = true;
    bool EnableProgressControl = false;
    bool EnableAnimationCtrl = false;

    // Draws the current page as a PNG file at `dpi` (a frontend shows it).
    void renderCurrentPage(const std::string& pngPath, double dpi = 96) const;

    // The next page, after the current one and round to it, whose text holds
    // `text` (letter case ignored); 0 when no page does. Searching again for
    // the same text goes on after the page found last.
    long findText(const std::string& text);
    // The text searched last ("" before any search), and the text items of
    // the page shown that hold it: a frontend marks it there.
    const std::string& searchedText() const { return searched_; }
    std::vector<PageItem> foundOnCurrentPage() const;

    // What a person does with the toolbar's own buttons.
    // Export: asks for a file (PDF, or rich text for a ".rtf" name) and
    // writes every page there, as Print writes its pages: the window stays
    // live, the page status tells the page being written ("Exporting page 3
    // of 400") and a cancel (userCancel, or the window closed) stops it
    // before its next page, leaving no file (the name keeps what it held).
    // A failure rises as the report's error. The dialog offers first the type
    // chosen at the viewer's last export (PDF before any).
    void userExport();
    // Print: asks in the print dialog for a printer or a file and prints the
    // pages chosen there as the engine draws them (text as text, the page's
    // margins as set), the copies one after another or each page's copies
    // together as chosen, the last page first when the dialog asks for the
    // reverse order. Into a file: one PDF holding every copy. On a printer:
    // the PDF of the pages goes to the print spooler, which makes the copies
    // (and turns the order). The window stays live meanwhile and the page
    // status tells the page being printed ("Printing page 3 of 400"; in
    // reverse order the pages are first laid out, "Preparing page 3 of
    // 400"); a cancel stops it before its next page and leaves no file. A
    // failure rises as the report's error, or as a printer error (482) when
    // the spooler refuses the job.
    void userPrint();
    // Stops the print or the export under way before its next page.
    void userCancel();
    bool printing() const { return writing_ == Writing::Print; }
    bool exporting() const { return writing_ == Writing::Export; }
    // Search: shows the next page holding the text, or says it found none.
    void userSearch(const std::string& text);
    // Refresh: the report reads its tables again; the viewer stays on its page.
    void userRefresh();

  private:
    enum class Writing { None, Print, Export };
    void print(const ui::PrintChoice& choice);
    // Writes the pages into one file while the window stays live; false
    // when cancelled (the file unfinished is dropped).
    bool writePages(Writing what, ExportFormat format, const std::string& path,
                    const PageOrder& order);
    // Whether the window of the viewer is still open (a print goes on only then).
    bool windowOpen() const;

    Report* report_ = nullptr;
    Writing writing_ = Writing::None;
    ExportFormat lastExport_ = ExportFormat::Pdf;
    const char* doing_ = "";          // "Printing", "Exporting", "Preparing"
    long written_ = 0, toWrite_ = 0;  // the page being written, of how many
    bool cancel_ = false;
    long current_ = 0;
    long pages_ = 0;
    std::string searched_;  // the text searched last
};

}  // namespace tds::report
