#pragma once
// The report viewer of a preview window: a control of the window model that
// shows one page of a report at a time, with the page navigation of its
// toolbar ("Page 2 of 12"). A frontend draws the current page from
// renderCurrentPage(); headless tests read CurrentPageNumber and PageCount.
//
// The viewer does not own its report: ReportSource hands it the report that
// the caller keeps. Laying out is synchronous, so the viewer is never busy.
#include <string>

#include "platform/report/report.h"
#include "platform/ui/control.h"

namespace tds::report {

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
    // "Page 2 of 12", or "" before a report is viewed.
    std::string pageStatus() const;

    // Toolbar and display options a frontend honours.
    bool DisplayGroupTree = false;
    bool DisplayToolbar = true;
    bool EnableProgressControl = false;
    bool EnableAnimationCtrl = false;

    // Draws the current page as a PNG file at `dpi` (a frontend shows it).
    void renderCurrentPage(const std::string& pngPath, double dpi = 96) const;

  private:
    Report* report_ = nullptr;
    long current_ = 0;
    long pages_ = 0;
};

}  // namespace tds::report
