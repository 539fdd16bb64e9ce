#include "platform/report/viewer/viewer.h"

#include <algorithm>

#include "platform/report/report_error.h"
#include "platform/ui/user_interface.h"
#include "platform/vb/strings.h"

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

long ReportViewer::findText(const std::string& text) {
    if (!report_ || pages_ == 0 || text.empty()) return 0;
    // A new text is looked for from the page shown; the same text again, after it.
    const long start = text == searched_ ? current_ % pages_ + 1 : std::max(current_, 1L);
    searched_ = text;
    for (long i = 0; i < pages_; ++i) {
        const long page = (start - 1 + i) % pages_ + 1;
        for (const PageItem& item : report_->page(page).items)
            if (item.kind == PageItem::Text && vb::InStr(item.text, text, true) > 0) return page;
    }
    return 0;
}

std::vector<PageItem> ReportViewer::foundOnCurrentPage() const {
    std::vector<PageItem> found;
    if (!report_ || current_ == 0 || searched_.empty()) return found;
    for (const PageItem& item : report_->page(current_).items)
        if (item.kind == PageItem::Text && vb::InStr(item.text, searched_, true) > 0)
            found.push_back(item);
    return found;
}

void ReportViewer::userExport() {
    userAction("export", [this] {
        if (!report_ || pages_ == 0) return;
        const std::optional<std::string> chosen = ui::userInterface().saveFile(
            {"Export", "Portable Document Format (*.pdf)|*.pdf|Rich Text Format (*.rtf)|*.rtf", "",
             ""});
        if (!chosen) return;
        std::string path = *chosen;
        const std::string lower = vb::LCase(path);
        const bool rtf = lower.ends_with(".rtf");
        if (!rtf && !lower.ends_with(".pdf")) path += ".pdf";
        report_->Export(rtf ? ExportFormat::Rtf : ExportFormat::Pdf, 1, pages_, path);
    });
}

void ReportViewer::userSearch(const std::string& text) {
    userAction("search", [this, &text] {
        if (!report_ || pages_ == 0 || text.empty()) return;
        if (const long page = findText(text)) {
            ShowNthPage(page);
            return;
        }
        ui::MsgBox("The text \"" + text + "\" was not found in the report.", ui::vbInformation,
                   "Search");
    });
}

void ReportViewer::userRefresh() {
    userAction("refresh", [this] {
        if (!report_) return;
        report_->DiscardSavedData();
        Refresh();
    });
}

}  // namespace tds::report
