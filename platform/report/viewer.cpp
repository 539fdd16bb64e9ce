/*
 * Keeps a borrowed report together with a current page and a page count, both zero until
 * ViewReport or Refresh has asked the report for its count. Navigation changes only the current
 * page, through the clamp in ShowNthPage, and drawing hands that page number to the report.
 */
#include "platform/report/viewer.h"

#include <algorithm>

#include "platform/report/report_error.h"

namespace tds::report {

void ReportViewer::ReportSource(Report* report) {
    report_ = report;
    current_ = 0;
    pages_ = 0;
}

void ReportViewer::ViewReport() {
    if (!report_) throw ReportError("The report viewer has no report to show");
    pages_ = report_->PageCount();
    current_ = pages_ > 0 ? 1 : 0;
}

void ReportViewer::Refresh() {
    Control::Refresh();
    if (!report_) return;
    pages_ = report_->PageCount();
    // std::clamp needs a lower bound no greater than the upper, so an empty report is handled
    // apart. Page 12 of a report now 9 pages long becomes 9.
    current_ = pages_ == 0 ? 0 : std::clamp(current_, 1L, pages_);
}

void ReportViewer::ShowFirstPage() {
    ShowNthPage(1);
}
void ReportViewer::ShowLastPage() {
    ShowNthPage(pages_);
}
void ReportViewer::ShowNextPage() {
    ShowNthPage(current_ + 1);
}
void ReportViewer::ShowPreviousPage() {
    ShowNthPage(current_ - 1);
}

void ReportViewer::ShowNthPage(long n) {
    if (pages_ == 0) return;
    current_ = std::clamp(n, 1L, pages_);
}

std::string ReportViewer::pageStatus() const {
    if (pages_ == 0) return "";
    return "Page " + std::to_string(current_) + " of " + std::to_string(pages_);
}

void ReportViewer::renderCurrentPage(const std::string& pngPath, double dpi) const {
    if (!report_ || current_ == 0) throw ReportError("The report viewer shows no page");
    report_->RenderPng(current_, pngPath, dpi);
}

}  // namespace tds::report
